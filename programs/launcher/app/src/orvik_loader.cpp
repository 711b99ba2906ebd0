// The launcher's program entry (see orvik_loader.h).
#include "launcher/orvik_loader.h"

#include <thread>

#include "launch/launch_targets.h"
#include "launcher/main_dlg.h"
#include "launcher/update_dlg.h"
#include "runenv/app_run_env.h"

namespace lumeno::launcher {

std::u16string CommandLineToPassOn(std::u16string_view commandLine, bool needAfterService) {
  std::u16string passed(commandLine);
  if (needAfterService) passed += u" /parvo:needAfterService";
  return passed;
}

int RunOrvikLoader(std::u16string_view commandLine, LauncherDesktop& desktop) {
  AppRunEnv env(commandLine);
  // Asking the desktop for the schemes' handlers starts xdg-mime, a shell
  // script that may take seconds on a busy machine: it runs beside the
  // splash, which must show at once, and has ended before a program starts.
  std::thread registration([&env, &desktop] { env.RegisterUrlProtocols(desktop.mimeDefaults); });

  int result = 0;
  std::unique_ptr<ParvoUpdateBinding> binding;
  {
    CMainDlg splash(env, desktop.messages);
    result = splash.exec();
    binding = splash.takeBinding();
  }
  bool needAfterService = false;
  if (result == 1 && binding) {
    CUpdateDlg dialog(env, *binding, desktop.noticeKind);
    result = dialog.exec();
    needAfterService = binding->needAfterService();
  }
  // Frees the update handle and unloads the library before the start.
  binding.reset();
  registration.join();

  startLaunchTarget(env.GetLaunchTarget(), env.GetLumenoFolder(),
                    CommandLineToPassOn(env.GetCommandLine(), needAfterService));
  return result;
}

}  // namespace lumeno::launcher
