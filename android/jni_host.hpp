#pragma once
// Requests to the host activity through the Java Native Interface: the HostIo the Android
// composition hands to the Runtime.
#include <jni.h>

#include <string>
#include <string_view>

#include "engine/backend/backend.hpp"

namespace eng::android {

class JniHost final : public backend::HostIo {
 public:
  // `vm` is the VM the library was loaded into (null: every request fails with a log line).
  // `urlClassPath` is the slash-separated class whose static openUrl(String) opens addresses.
  JniHost(JavaVM* vm, std::string urlClassPath);

  // Calls a static no-argument void method. Works on any thread: a thread the VM does not
  // know is attached for the length of the call and detached again. False, with one log line,
  // when the VM is missing, the signature is not "()V", or the class or method cannot be
  // found. A Java exception thrown by the method is logged and cleared; the call still counts
  // as made (true). No Java exception is left pending either way.
  bool callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature) override;

  // Calls the static openUrl(String) of the url class with the address (UTF-8; malformed
  // bytes become U+FFFD, with a log line). False, with a log line, when that class or method
  // is missing; other failures as for callStaticVoid.
  bool openUrl(std::string_view address) override;

 private:
  JavaVM* vm_;
  std::string urlClass_;
};

// UTF-8 to UTF-16 for Java strings. Each byte that does not start a well-formed sequence
// (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short) becomes one
// U+FFFD; `malformed` (optional) tells whether that happened.
std::u16string utf8ToUtf16(std::string_view text, bool* malformed = nullptr);

}  // namespace eng::android
