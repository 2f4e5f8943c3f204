/*
 * Keeps the most recently constructed Application as the current one; destroying an older one
 * leaves it in place, destroying the current one leaves null.
 */
#include "engine/services/application.hpp"

#include "engine/services/host.hpp"

namespace eng {
namespace {
Application* gApplication = nullptr;
}

Application::Application() { gApplication = this; }

Application::~Application() {
  if (gApplication == this) gApplication = nullptr;
}

Application* Application::current() { return gApplication; }

bool Application::openUrl(std::string_view address) { return host::openUrl(address); }

}  // namespace eng
