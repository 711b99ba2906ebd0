// The reader's tests know the shared test window queue by this name.
#pragma once

#include "testing/window_queue.h"

namespace Qorin::testing {
using WindowQueue = lumeno::testing::WindowQueue;
}  // namespace Qorin::testing
