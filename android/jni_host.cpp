#include "android/jni_host.hpp"

#include <climits>
#include <utility>

#include "engine/core/log.hpp"

namespace eng::android {
namespace {

constexpr std::string_view kTag = "host";

void warn(const std::string& text) { logMessage(LogLevel::Warn, kTag, text); }

// The JDK's jni.h declares the out-parameter of AttachCurrentThread as void**, the NDK's as
// JNIEnv**; this converts to whichever the header in use wants.
struct EnvOut {
  JNIEnv** env;
  operator JNIEnv**() const { return env; }
  operator void**() const { return reinterpret_cast<void**>(env); }
};

char gAttachName[] = "corvalen-host";

// The calling thread's JNIEnv for the length of one request. A thread the VM does not know
// is attached here and detached again at the end: the engine's own threads must not stay
// attached, since a thread that exits while attached leaks its Java Thread object and keeps
// the VM from shutting down. Threads already attached (Java threads, the game thread) are
// left as they are.
class ThreadEnv {
 public:
  explicit ThreadEnv(JavaVM* vm) : vm_(vm) {
    if (!vm_) return;
    void* env = nullptr;
    const jint got = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (got == JNI_OK) {
      env_ = static_cast<JNIEnv*>(env);
      return;
    }
    if (got != JNI_EDETACHED) {
      warn("the VM does not offer JNI 1.6 on this thread");
      return;
    }
    JavaVMAttachArgs args{};
    args.version = JNI_VERSION_1_6;
    args.name = gAttachName;
    args.group = nullptr;
    JNIEnv* attached = nullptr;
    if (vm_->AttachCurrentThread(EnvOut{&attached}, &args) != JNI_OK || !attached) {
      warn("could not attach this thread to the VM");
      return;
    }
    env_ = attached;
    attached_ = true;
  }
  ~ThreadEnv() {
    if (attached_) vm_->DetachCurrentThread();
  }
  ThreadEnv(const ThreadEnv&) = delete;
  ThreadEnv& operator=(const ThreadEnv&) = delete;

  JNIEnv* get() const { return env_; }

 private:
  JavaVM* vm_;
  JNIEnv* env_ = nullptr;
  bool attached_ = false;
};

// Text of a Java exception for a log line: its toString(), or its class name's stand-in
// when even that fails. Leaves no exception pending.
std::string describe(JNIEnv* env, jthrowable thrown) {
  std::string text = "an exception";
  jclass cls = env->GetObjectClass(thrown);
  jmethodID toString = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    toString = nullptr;
  }
  if (toString) {
    auto str = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
    } else if (str) {
      const char* chars = env->GetStringUTFChars(str, nullptr);
      if (env->ExceptionCheck()) {
        env->ExceptionClear();
      } else if (chars) {
        text = chars;
        env->ReleaseStringUTFChars(str, chars);
      }
      env->DeleteLocalRef(str);
    }
  }
  env->DeleteLocalRef(cls);
  return text;
}

// Clears an exception the just-made call left pending and logs it; true when there was one.
bool clearThrown(JNIEnv* env, const std::string& where) {
  if (!env->ExceptionCheck()) return false;
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  warn("" + where + " threw " + (thrown ? describe(env, thrown) : std::string("an exception")));
  if (thrown) env->DeleteLocalRef(thrown);
  return true;
}

bool hasNul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

// FindClass takes "org/example/Activity"; Android's checked JNI aborts the process on a
// dotted or empty name instead of failing the lookup, so those never reach it.
bool isClassPath(std::string_view path) {
  return !path.empty() && path.front() != '/' && path.back() != '/' &&
         path.find_first_of(std::string_view(".\0", 2)) == std::string_view::npos;
}

bool checkClassPath(std::string_view path) {
  if (isClassPath(path)) return true;
  warn("class path '" + std::string(path.substr(0, path.find('\0'))) +
       "' is not of the form org/example/Activity; request not called");
  return false;
}

// A static method found by class path, name and signature. The class reference is local to
// the calling thread's current frame; release() gives it back.
struct StaticMethod {
  jclass cls = nullptr;
  jmethodID id = nullptr;
  void release(JNIEnv* env) {
    if (cls) env->DeleteLocalRef(cls);
    cls = nullptr;
  }
};

// Finds the method or logs one line saying what is missing; no exception is left pending.
bool lookup(JNIEnv* env, const std::string& classPath, const std::string& method, const std::string& signature,
            StaticMethod& out) {
  out.cls = env->FindClass(classPath.c_str());
  if (env->ExceptionCheck() || !out.cls) {
    env->ExceptionClear();
    out.cls = nullptr;
    warn("class " + classPath + " not found");
    return false;
  }
  // Also runs the class's static initialiser the first time; an exception from there lands
  // here as well and reads as "no such method", which is what the caller sees.
  out.id = env->GetStaticMethodID(out.cls, method.c_str(), signature.c_str());
  if (env->ExceptionCheck() || !out.id) {
    env->ExceptionClear();
    out.release(env);
    warn("no static method " + method + signature + " in " + classPath);
    return false;
  }
  return true;
}

// The checks every request makes before it reaches the VM; logs and returns null on failure.
JNIEnv* requestEnv(const ThreadEnv& thread, JavaVM* vm, const std::string& where) {
  if (!vm) {
    warn("" + where + " not called: no Java VM");
    return nullptr;
  }
  JNIEnv* env = thread.get();
  if (!env) return nullptr;  // ThreadEnv has logged why
  if (env->ExceptionCheck()) {
    // Calling into the VM now is not allowed; the exception belongs to whoever raised it.
    warn("" + where + " not called: a Java exception is already pending on this thread");
    return nullptr;
  }
  return env;
}

}  // namespace

JniHost::JniHost(JavaVM* vm, std::string urlClassPath) : vm_(vm), urlClass_(std::move(urlClassPath)) {}

bool JniHost::callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature) {
  const std::string cls(classPath), name(method), sig(signature);
  const std::string where = cls + "." + name + sig;
  if (!checkClassPath(classPath)) return false;
  if (method.empty() || hasNul(method)) {
    warn("request on " + cls + " not called: empty method name or NUL byte in it");
    return false;
  }
  // No arguments can be passed, so any other signature would have the VM read arguments
  // that are not there.
  if (signature != "()V") {
    warn("" + where + " not called: only ()V methods can be requested");
    return false;
  }
  ThreadEnv thread(vm_);
  JNIEnv* env = requestEnv(thread, vm_, where);
  if (!env) return false;
  StaticMethod target;
  if (!lookup(env, cls, name, sig, target)) return false;
  env->CallStaticVoidMethod(target.cls, target.id);
  clearThrown(env, where);
  target.release(env);
  return true;
}

bool JniHost::openUrl(std::string_view address) {
  static const std::string kMethod = "openUrl", kSignature = "(Ljava/lang/String;)V";
  const std::string where = urlClass_ + "." + kMethod + kSignature;
  if (address.size() > static_cast<std::size_t>(INT_MAX / 2)) {
    warn("" + where + " not called: address too long");
    return false;
  }
  if (!checkClassPath(urlClass_)) return false;
  ThreadEnv thread(vm_);
  JNIEnv* env = requestEnv(thread, vm_, where);
  if (!env) return false;
  StaticMethod target;
  if (!lookup(env, urlClass_, kMethod, kSignature, target)) return false;
  bool malformed = false;
  const std::u16string text = utf8ToUtf16(address, &malformed);
  if (malformed) warn("address is not valid UTF-8; bad bytes were replaced by U+FFFD");
  jstring str = env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
  if (env->ExceptionCheck() || !str) {
    env->ExceptionClear();
    target.release(env);
    warn("" + where + " not called: the address could not be made a Java string");
    return false;
  }
  env->CallStaticVoidMethod(target.cls, target.id, str);
  clearThrown(env, where);
  env->DeleteLocalRef(str);
  target.release(env);
  return true;
}

std::u16string utf8ToUtf16(std::string_view text, bool* malformed) {
  std::u16string out;
  out.reserve(text.size());
  bool bad = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char16_t>(lead));
      ++i;
      continue;
    }
    std::size_t len = 0;
    char32_t cp = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      len = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      len = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      len = 4, cp = lead & 0x07, least = 0x10000;
    }
    bool ok = len != 0 && i + len <= text.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    ok = ok && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!ok) {
      out.push_back(u'\uFFFD');
      bad = true;
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  if (malformed) *malformed = bad;
  return out;
}

}  // namespace eng::android
