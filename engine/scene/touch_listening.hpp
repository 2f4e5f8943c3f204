#pragma once
// A widget's touch listener, registered with the world's input hub once per stay on the stage.
#include <type_traits>
#include <utility>

#include "engine/input/input_hub.hpp"
#include "engine/input/touch.hpp"
#include "engine/services/runtime.hpp"

namespace eng {

// Registers a swallowing listener whose phases call the node's member functions (Cancelled
// may take the touch or nothing), unless `listening` says the node has one already. The hub
// drops it when the node is cleaned up, which is where the node clears the flag.
template <auto Began, auto Moved, auto Ended, auto Cancelled, class N>
void listenToTouches(N* node, bool& listening) {
  if (listening) return;
  listening = true;
  TouchListener l;
  l.swallow = true;
  l.began = [node](const Touch& t) { return (node->*Began)(t); };
  l.moved = [node](const Touch& t) { (node->*Moved)(t); };
  l.ended = [node](const Touch& t) { (node->*Ended)(t); };
  l.cancelled = [node](const Touch& t) {
    if constexpr (std::is_invocable_v<decltype(Cancelled), N*, const Touch&>)
      (node->*Cancelled)(t);
    else
      (node->*Cancelled)();
  };
  Runtime::get().input().addTouchListener(node, std::move(l));
}

}  // namespace eng
