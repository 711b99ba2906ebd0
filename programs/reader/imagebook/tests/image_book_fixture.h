// Test helpers of the image-book suites: description files written as the
// store writes them (CP949 text, CRLF lines) into a scratch folder, and the
// book model a player would hand the image-book model.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "imagebook/qzx_image_book.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/scratch.h"
#include "xmlbook/qzx_book.h"

namespace Qorin::testing {

// The description's "ibook" values.
struct Description {
  std::u16string first = u"0001", last = u"0003", cover, paperPageOne = u"0001", bodyStart = u"0001";
  int version = 1;
};

inline std::string DescriptionText(const Description& d) {
  return lumeno::utf16ToCp949(lumeno::u16format(u"[file]\r\nversion=%d\r\n[ibook]\r\ntitle=그림책\r\ncover=%s\r\n"
                                                u"ifnstart=%s\r\nifnend=%s\r\npbpagestartifn=%s\r\nbodystartifn=%s\r\n",
                                                d.version, d.cover.c_str(), d.first.c_str(), d.last.c_str(),
                                                d.paperPageOne.c_str(), d.bodyStart.c_str()));
}

// A book model of `type` over a description file `fileName` in `folder`,
// with the reading-position file the player gives such a book: a
// description shares "<name>.qzb.bri" with its package.
struct DescribedBook {
  QzxBook model;
  std::unique_ptr<QzxImageBook> book;

  DescribedBook(const std::filesystem::path& folder, const std::string& fileName, const Description& description,
                const std::u16string& imageAddress, int32_t type = 8) {
    const std::filesystem::path file = folder / fileName;
    lumeno::testing::writeFile(file, DescriptionText(description));
    model.type = type;
    model.bookPath = lumeno::fromNativePath(file);
    model.imageBookLocation = imageAddress;
    std::filesystem::path readInfo = file;
    readInfo.replace_extension(type == 9 ? file.extension().string() + ".bri" : ".qzb.bri");
    book = std::make_unique<QzxImageBook>(&model, lumeno::fromNativePath(readInfo));
  }
  bool Open() { return book->SetSource(model.bookPath) && book->Open(); }
};

}  // namespace Qorin::testing
