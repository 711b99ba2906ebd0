// The audio-book player's series list (the address a package names in its
// "lendinfo_path" metadata) and each volume's information page, which names
// the volume's book file.
//
// Fixture fields: "series" and "files": an audio series is a series whose
// volumes are book files; a volume's `num` is its download key.
#include "store_queries.h"

namespace lumeno::storesim {
namespace {

Reply seriesList(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    const std::string series = request.param("series_num");
    std::string body = std::string(kXmlDeclaration) + "<lendInfo><programs>";
    for (const auto& entry : rowsOf(document, "series")) {
      if (series.empty() || entry.value("series_num", "") != series) continue;
      for (const auto& volume : rowsOf(entry, "books")) {
        for (const auto& file : rowsOf(document, "files")) {
          if (file.value("book_num", "") != volume.value("book_num", "") ||
              file.value("split_num", "") != volume.value("split_num", ""))
            continue;
          const std::string key = downloadKey(file);
          body += "<program>" + textElement("num", key) + textElement("name", volume.value("split_name", "")) +
                  textElement("lendinfo_path", request.baseUrl + "/audio/lendinfo_volume.asp?num=" + key) +
                  "</program>";
          break;
        }
      }
    }
    return xmlReply(body + "</programs></lendInfo>");
  });
}

Reply volumeInformation(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    // The player asks without a member: any member's copy of the volume does.
    const Json* file = findBookFile(document, request.param("num"), "");
    const std::string url = file ? bookFileUrl(request, *file) : std::string();
    return xmlReply(std::string(kXmlDeclaration) + "<lendInfo>" + textElement("contents_path", url) + "</lendInfo>");
  });
}

}  // namespace

void addAudioRoutes(RouteTable& table) {
  table.add({"audio.series_list", "GET", "/audio/lendinfo_series\\.asp", ErrorForm::None, seriesList});
  table.add({"audio.volume_info", "GET", "/audio/lendinfo_volume\\.asp", ErrorForm::None, volumeInformation});
}

}  // namespace lumeno::storesim
