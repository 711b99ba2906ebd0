// The start's warm-up thread (start_warm_up.h).
#include "start_warm_up.h"

#include "platform/text.h"
#include "tavik/tavik.h"

namespace Qorin {

StartWarmUp::StartWarmUp()
    : loading_([] {
        // Converting nothing still opens the converter, which loads its modules.
        lumeno::utf16ToCp949({});
        TavikFactory_readInstalledFonts();
      }) {}

}  // namespace Qorin
