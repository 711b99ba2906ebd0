// The update server: the manifest "update.xml", its detached Ed25519
// signature "update.xml.sig", the files the manifest names, the notice page,
// and an answer at "/" (the update client asks a server's root first when
// its files lie on another server).
//
// Fixture fields: none; the files lie under update/ (update.xml,
// update.xml.sig, files/…, lumeno/notice.htm, signing-key.pem).  The
// manifest's addresses hold "{server}", replaced by the address the client
// used; the manifest served is then signed again with update/signing-key.pem
// (the test-only key), so its signature always matches the bytes served.
// A manifest that would put a stand-in over a program is not served
// (update_stand_ins.h); the fixture is checked for one once, at load.
#include <fstream>
#include <iostream>

#include "store_queries.h"
#include "storesim/manifest_signature.h"

namespace lumeno::storesim {
namespace {

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The manifest as served to this client and its signature; nothing when
// the fixture has no manifest.
std::optional<std::pair<std::string, std::string>> servedManifest(const RouteRequest& request, StoreState& state) {
  const auto manifestFile = state.fixtureFile("update", "update.xml");
  if (!manifestFile) return std::nullopt;
  // No update at all rather than one that puts a stand-in over a program.
  if (const auto& program = state.updateStandIn()) {
    std::cerr << "storesim: the update is not served: its file for " << *program << " is a stand-in, not a program\n";
    return std::nullopt;
  }
  const std::string stored = readWhole(*manifestFile);
  std::string manifest = withServerAddress(stored, request.baseUrl);
  const bool changed = manifest != stored;
  std::string signature;
  if (const auto signatureFile = state.fixtureFile("update", "update.xml.sig")) signature = readWhole(*signatureFile);
  if (changed) {
    const auto key = state.fixtureFile("update", "signing-key.pem");
    const auto fresh = key ? signEd25519(*key, manifest) : std::nullopt;
    signature = fresh.value_or(std::string());
  }
  return std::make_pair(std::move(manifest), std::move(signature));
}

Reply manifest(const RouteRequest& request, StoreState& state) {
  const auto served = servedManifest(request, state);
  if (!served) return notFoundReply();
  // "text/xml": the update client takes a reply as text only when its type
  // says "text".
  Reply reply = xmlReply(served->first);
  reply.contentType = "text/xml; charset=utf-8";
  return reply;
}

Reply signature(const RouteRequest& request, StoreState& state) {
  const auto served = servedManifest(request, state);
  if (!served || served->second.empty()) return notFoundReply();
  Reply reply;
  reply.contentType = "application/octet-stream";
  reply.body = served->second;
  return reply;
}

}  // namespace

void addUpdateRoutes(RouteTable& table) {
  table.add({"update.manifest", "GET", "/pc/update\\.xml", ErrorForm::None, manifest});
  table.add({"update.signature", "GET", "/pc/update\\.xml\\.sig", ErrorForm::None, signature});
  table.add(
      {"update.file", "GET", "/pc/files/(.+)", ErrorForm::None, [](const RouteRequest& request, StoreState& state) {
         const auto file = state.fixtureFile("update/files", request.match(1));
         return file ? fileReply(*file) : notFoundReply();
       }});
  table.add(
      {"update.notice", "GET", "/pc/lumeno/notice\\.htm", ErrorForm::None, [](const RouteRequest&, StoreState& state) {
         const auto file = state.fixtureFile("update/lumeno", "notice.htm");
         return file ? fileReply(*file, "text/html; charset=utf-8") : notFoundReply();
       }});
  table.add({"update.root", "GET", "/", ErrorForm::None, [](const RouteRequest&, StoreState&) {
               return htmlReply(200, "<html><body><p>Lumeno store simulator</p></body></html>");
             }});
}

}  // namespace lumeno::storesim
