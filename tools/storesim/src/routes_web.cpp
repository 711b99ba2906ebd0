// The store's web pages that the programs open in the browser (home,
// detail, social log-in, the business page, the adult check), answered with
// a small HTML page so that the addresses lead somewhere and are logged.
#include "store_queries.h"

namespace lumeno::storesim {

void addWebRoutes(RouteTable& table) {
  table.add({"web.page", "GET", "/(?:mRoute|b2b)\\.asp|/member/adult_check\\.asp", ErrorForm::None,
             [](const RouteRequest& request, StoreState&) {
               return htmlReply(200, "<html><head><meta charset=\"utf-8\"><title>루메노 서점</title></head><body><p>" +
                                         escapeXml(request.http.path) + "</p></body></html>");
             }});
}

}  // namespace lumeno::storesim
