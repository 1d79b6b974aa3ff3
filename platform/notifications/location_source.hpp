#pragma once
// Where region triggers learn the device's position: the desktop's location service, or
// a position set up by hand (a file) on machines without one and in tests. The program
// installs its backend's location service; the notification centre starts the source it
// is given once a region trigger waits for positions.
#include <functional>
#include <memory>

namespace twk {

class LocationSource {
 public:
  using PositionHandler = std::function<void(double latitude, double longitude)>;
  using Answer = std::function<void(bool granted)>;
  // Puts the question to the person and hands their answer on.
  using Question = std::function<void(Answer answer)>;
  // Asks `question` unless the application's answer is remembered, then answers.
  using AskOnce = std::function<void(Question question, Answer answer)>;

  virtual ~LocationSource() = default;

  // Hands each new position, in degrees, to `handler` on the main run loop from now until
  // the source ends. A source that tells where the person is asks them first through
  // `askOnce`, which remembers their answer for the application. Called once, on the main
  // thread.
  virtual void start(PositionHandler handler, AskOnce askOnce) = 0;
};

// The backend's location service; null where it has none.
std::shared_ptr<LocationSource> locationService();
void setLocationService(std::shared_ptr<LocationSource> service);

}  // namespace twk
