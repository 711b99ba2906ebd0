// The reading host of the tests; see hosted_reader.h.
#include "reader_testing/hosted_reader.h"

namespace Qorin::testing {

// Builds a reader host whose tasks, messages and progress land where a test can see them; Start
// makes the host, so it comes before Open, which runs the queue until the progress ends.
void HostedReader::Start(const std::function<void(ReaderConfig&)>& adjust) {
  config = std::make_unique<ReaderConfig>();
  if (adjust) adjust(*config);
  config->messages.SetMessageBoxFunction([this](const std::u16string& text) { messages.push_back(text); });
  host = std::make_unique<ReaderHost>(*config, players, [this](std::function<void()> task) { queue.Post(std::move(task)); });
  host->SetProgressFunction([this](int32_t percent) { progress.push_back(percent); });
  host->CreatePageSurface();
}

bool HostedReader::OpenEnded() const { return !progress.empty() && (progress.back() == 100 || progress.back() == -1); }

int32_t HostedReader::Open(std::u16string_view path, const OpenRequest& request) {
  // A 100 or -1 left by an earlier book would end the wait at once.
  progress.clear();
  if (!host->OpenBook(path, request)) return 0;
  if (!queue.RunUntil([&] { return OpenEnded(); })) return 0;
  return progress.back();
}

}  // namespace Qorin::testing
