// Route requests and the table of every group; see route_table.h.
#include "route_table.h"

namespace lumeno::storesim {

// Gives route handlers access to a request's parameters and path captures, gathers the routes of
// the groups into one table, and builds the replies that handlers return. The reply builders start
// from the defaults of Reply and change only what differs.
std::string RouteRequest::param(std::string_view name) const { return http.get_param_value(std::string(name).c_str()); }

bool RouteRequest::hasParam(std::string_view name) const { return http.has_param(std::string(name).c_str()); }

// Index 0 is the whole matched path and captures start at 1; an index past the end gives an empty
// string.
std::string RouteRequest::match(size_t index) const {
  return index < http.matches.size() ? std::string(http.matches[index]) : std::string();
}

RouteTable allRoutes() {
  RouteTable table;
  addCatalogueRoutes(table);
  addShelfRoutes(table);
  addNoteRoutes(table);
  addUpdateRoutes(table);
  addOrderRoutes(table);
  addImageBookRoutes(table);
  addAudioRoutes(table);
  addLinkRoutes(table);
  addWebRoutes(table);
  return table;
}

Reply xmlReply(std::string body) {
  Reply reply;
  reply.body = std::move(body);
  return reply;
}

// The body stays empty, since a set file is what gets streamed.
Reply fileReply(const std::filesystem::path& file, std::string contentType) {
  Reply reply;
  reply.contentType = std::move(contentType);
  reply.file = file;
  return reply;
}

Reply notFoundReply() { return htmlReply(404, "<html><body><h1>404 Not Found</h1></body></html>"); }

Reply htmlReply(int status, std::string body) {
  Reply reply;
  reply.status = status;
  reply.contentType = "text/html; charset=utf-8";
  reply.body = std::move(body);
  return reply;
}

}  // namespace lumeno::storesim
