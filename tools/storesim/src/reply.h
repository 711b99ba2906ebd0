// What a route answers, before the fault switches shape how it goes out.
//
// A route handler only says what the store would answer: a status, a
// content type and either a text body or a fixture file to stream.  The
// dispatcher (simulator.cpp) applies the fault switches and writes the
// reply, so no route knows about faults.
#pragma once

#include <filesystem>
#include <string>

namespace lumeno::storesim {

// How a route reports a store-side error when the "error_row" switch is on.
enum class ErrorForm {
  RootRow,       // <root><row error_num="-1" .../></root>: the XML services
  RootElements,  // <root><error_num>-1</error_num><error_message>…: the order services
  Lumeno,        // <lumeno><error num="-1" .../></lumeno>: book-file information
  None,          // files, pages and images have no error form; a 500 stands in
};

struct Reply {
  int status = 200;
  std::string contentType = "text/xml; charset=utf-8";
  std::string body;
  std::filesystem::path file;  // streamed instead of body when not empty
};

Reply xmlReply(std::string body);
Reply fileReply(const std::filesystem::path& file, std::string contentType = "application/octet-stream");
Reply notFoundReply();
Reply htmlReply(int status, std::string body);

}  // namespace lumeno::storesim
