// The one registration table of the simulator's routes.
//
// Each group of store services (catalogue, shelf, notes, update, order,
// image book, audio, link, web pages) lives in a file of its own, routes_<group>.cpp,
// and adds its routes here through its add…Routes function.  A route has a
// name ("group.service") that fault switches and the request log use, a
// method and a path pattern (a regular expression, as cpp-httplib takes),
// the form its errors take, and a handler that computes the store's answer.
#pragma once

#include <httplib.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reply.h"
#include "store_state.h"

namespace lumeno::storesim {

// One request as a route sees it.
struct RouteRequest {
  const httplib::Request& http;
  // "http://host:port" or "https://…" as the client addressed the
  // simulator, so addresses in replies lead back to the same server.
  std::string baseUrl;

  // A decoded query or form parameter; empty when absent.
  std::string param(std::string_view name) const;
  bool hasParam(std::string_view name) const;
  // The path pattern's n-th captured group.
  std::string match(size_t index) const;
};

using RouteHandler = std::function<Reply(const RouteRequest&, StoreState&)>;

struct Route {
  std::string name;
  std::string method;   // "GET" (also answers HEAD) or "POST"
  std::string pattern;  // regular expression over the path
  ErrorForm errorForm = ErrorForm::RootRow;
  RouteHandler handler;
};

class RouteTable {
 public:
  void add(Route route) { routes_.push_back(std::move(route)); }
  const std::vector<Route>& routes() const { return routes_; }

 private:
  std::vector<Route> routes_;
};

void addCatalogueRoutes(RouteTable& table);
void addShelfRoutes(RouteTable& table);
void addNoteRoutes(RouteTable& table);
void addUpdateRoutes(RouteTable& table);
void addOrderRoutes(RouteTable& table);
void addImageBookRoutes(RouteTable& table);
void addAudioRoutes(RouteTable& table);
void addLinkRoutes(RouteTable& table);
void addWebRoutes(RouteTable& table);

// Every group's routes, in one table.
RouteTable allRoutes();

}  // namespace lumeno::storesim
