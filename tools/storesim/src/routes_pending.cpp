/*
 * Lets calls to these functions link while leaving the route table unchanged.
 */
#include "route_table.h"
namespace lumeno::storesim {
void addNoteRoutes(RouteTable&) {}
void addUpdateRoutes(RouteTable&) {}
void addOrderRoutes(RouteTable&) {}
void addImageBookRoutes(RouteTable&) {}
void addAudioRoutes(RouteTable&) {}
void addLinkRoutes(RouteTable&) {}
}
