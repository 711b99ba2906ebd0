// The Flash window as the player's movie logic sees it: a window laid over
// the page area of the main window that carries one movie control.  The
// program gives it a real form (a web view running the Ruffle player,
// reader_flash_web); tests give it a fake one.  Movies reach the control as
// bytes, never as paths, so the control can read nothing but the movie.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

namespace Qorin {

// A movie the book holds beside the one played, by its file name.
struct FlashMovieFile {
  std::u16string name;
  std::string bytes;
};

// A movie to play: a label that names it (compared to tell movies apart)
// and its bytes.  A multi-movie book's movies lie side by side under their
// file names, where the movie played may load them by those names.
struct FlashMovie {
  std::u16string file;
  std::string bytes;
  std::vector<FlashMovieFile> neighbours{};
};

class FlashView {
 public:
  virtual ~FlashView() = default;
  // The window, in the main window's client coordinates.
  virtual void PlaceWindow(const RECT& rect) = 0;
  virtual void ShowWindow(bool show) = 0;
  virtual bool IsWindowVisible() const = 0;
  // The control host inside the window, in the window's coordinates.
  // CreateControl answers whether the host got a window.
  virtual bool CreateControl(const RECT& rect) = 0;
  virtual bool HasControlWindow() const = 0;
  virtual void MoveControl(const RECT& rect) = 0;
  virtual void ShowControl(bool show) = 0;
  // The control's members.
  virtual void PutMovie(const FlashMovie& movie) = 0;
  virtual int32_t FrameNum() = 0;
  virtual void PutFrameNum(int32_t frame) = 0;
  virtual void Play() = 0;
  virtual void Rewind() = 0;
  virtual int32_t TotalFrames() = 0;
  virtual void StopPlay() = 0;
  virtual bool IsPlaying() = 0;
  // What the space key in the movie area does (the control sets it).
  virtual void SetSpaceKeyHandler(std::function<void()> handler) = 0;
};

// Makes the Flash window when a movie first needs it; the program sets one
// at start-up.  Without one no window ever exists and movies are not shown.
using FlashViewMaker = std::function<std::unique_ptr<FlashView>()>;
void SetFlashViewMaker(FlashViewMaker maker);
std::unique_ptr<FlashView> MakeFlashView();

}  // namespace Qorin
