// The host bridge against a real JVM started in this process. The host class loads the shipped
// corvalen_jni, whose entries the VM calls. That library exports nothing else, so its game
// state is out of reach here: this program links the same bridge and entry objects and the
// game itself, and the state it checks is its own copy's. The VM runs with -Xcheck:jni and
// every test fails on its warnings, which is how unchecked exceptions and leaked local
// references show up.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "android/jni_host.hpp"
#include "android/library_entry.hpp"
#include "app/game_application.hpp"
#include "app/globals.hpp"
#include "app/obj_class.hpp"
#include "engine/core/log.hpp"
#include "engine/services/host.hpp"
#include "engine/services/runtime.hpp"
#include "engine/services/store.hpp"

// Read by AddressSanitizer and LeakSanitizer at start-up, ignored in other builds. HotSpot
// takes SIGSEGV itself (implicit null checks, safepoint polls), so the sanitizer must leave
// that signal to it. The VM's allocations are reachable only from its code cache and
// metadata, which LeakSanitizer does not scan; leaks anywhere else are still reported.
extern "C" const char* __asan_default_options() { return "handle_segv=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\n"; }

namespace {

constexpr const char* kHostClass = CORVALEN_TEST_HOST_CLASS;
constexpr const char* kBareClass = CORVALEN_TEST_BARE_CLASS;

JavaVM* gVm = nullptr;
JNIEnv* gMainEnv = nullptr;  // the test thread created the VM and stays attached

// Everything the VM prints, -Xcheck:jni warnings included.
std::mutex gVmOutputMutex;
std::string gVmOutput;

jint JNICALL captureVmOutput(FILE* stream, const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n <= 0) return n;
  std::vector<char> text(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  std::fwrite(text.data(), 1, static_cast<std::size_t>(n), stream);
  std::lock_guard lock(gVmOutputMutex);
  gVmOutput.append(text.data(), static_cast<std::size_t>(n));
  return n;
}

std::string vmOutputFrom(std::size_t start) {
  std::lock_guard lock(gVmOutputMutex);
  return start < gVmOutput.size() ? gVmOutput.substr(start) : std::string();
}

std::size_t vmOutputSize() {
  std::lock_guard lock(gVmOutputMutex);
  return gVmOutput.size();
}

// One VM per process: created before the first test, left to the process exit.
class JvmEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::vector<std::string> texts = {
        "-Djava.class.path=" CORVALEN_TEST_CLASSES,
        "-Dcorvalen.lib=" CORVALEN_TEST_JNI_LIB,
        "-Xcheck:jni",
        "-Xrs",  // leave the process's own signals (SIGINT, SIGTERM, SIGQUIT) alone
        "-Xmx64m",
        "-XX:-UsePerfData",
        "-XX:+DisableAttachMechanism",  // no debugger socket (its clean-up at exit races inside the VM)
        "vfprintf",
    };
    std::vector<JavaVMOption> options(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) options[i].optionString = texts[i].data();
    options.back().extraInfo = reinterpret_cast<void*>(&captureVmOutput);
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    ASSERT_EQ(JNI_CreateJavaVM(&gVm, &env, &args), JNI_OK);
    gMainEnv = static_cast<JNIEnv*>(env);
    // Initialising the host class runs its System.load, hence JNI_OnLoad, here rather than in
    // the middle of a test that counts log lines.
    jclass host = gMainEnv->FindClass(kHostClass);
    ASSERT_FALSE(gMainEnv->ExceptionCheck()) << "host class missing from " CORVALEN_TEST_CLASSES;
    gMainEnv->GetStaticFieldID(host, "showRewardCalls", "I");
    ASSERT_FALSE(gMainEnv->ExceptionCheck()) << "host class failed to load " CORVALEN_TEST_JNI_LIB;
    gMainEnv->DeleteLocalRef(host);
    // What the VM just did to the shipped library, done to this program's copy of the entry.
    ASSERT_EQ(JNI_OnLoad(gVm, nullptr), JNI_VERSION_1_6);
  }
};

// A VM that offers no JNI 1.6 environment, as an older one would.
jint JNICALL refuseEnv(JavaVM*, void** env, jint) {
  *env = nullptr;
  return JNI_EVERSION;
}

[[maybe_unused]] const auto* const gJvmEnvironment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

class LineRecorder final : public eng::LogSink {
 public:
  void line(eng::LogLevel, std::string_view tag, std::string_view text) override {
    lines.push_back(std::string(tag) + ": " + std::string(text));
  }
  std::vector<std::string> lines;
};

class HostBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(gVm, nullptr);
    vmOutputStart_ = vmOutputSize();
    eng::setLogSink(&log);
    isVideoFlag = 0;
    isVideoRunning = false;
  }

  void TearDown() override {
    AppActivityClassName = savedClassName_;
    eng::setLogSink(nullptr);
    EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
    env->ExceptionClear();
    const std::string output = vmOutputFrom(vmOutputStart_);
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << "the VM complained:\n" << output;
  }

  // A static field of a host class, read through JNI.
  jint staticInt(const char* classPath, const char* field) {
    jint value = -1;
    withField(classPath, field, "I", [&](jclass cls, jfieldID id) { value = env->GetStaticIntField(cls, id); });
    return value;
  }

  std::u16string staticString(const char* classPath, const char* field) {
    std::u16string value;
    withField(classPath, field, "Ljava/lang/String;", [&](jclass cls, jfieldID id) {
      auto str = static_cast<jstring>(env->GetStaticObjectField(cls, id));
      if (!str) return;
      const jchar* chars = env->GetStringChars(str, nullptr);
      value.assign(reinterpret_cast<const char16_t*>(chars), static_cast<std::size_t>(env->GetStringLength(str)));
      env->ReleaseStringChars(str, chars);
      env->DeleteLocalRef(str);
    });
    return value;
  }

  // Calls a static void (I)V method of the host class directly, as the host itself would.
  void callHost(const char* method, jint argument) {
    jclass cls = env->FindClass(kHostClass);
    ASSERT_FALSE(env->ExceptionCheck());
    jmethodID id = env->GetStaticMethodID(cls, method, "(I)V");
    ASSERT_FALSE(env->ExceptionCheck());
    env->CallStaticVoidMethod(cls, id, argument);
    if (env->ExceptionCheck()) {
      env->ExceptionDescribe();
      ADD_FAILURE() << method << " threw";
    }
    env->DeleteLocalRef(cls);
  }

  // An entry point of the shipped library, as the VM finds it (null if it is not exported).
  template <typename Entry>
  Entry* shippedEntry(const char* name) {
    void* lib = dlopen(CORVALEN_TEST_JNI_LIB, RTLD_NOW | RTLD_NOLOAD);
    if (!lib) {
      ADD_FAILURE() << dlerror();
      return nullptr;
    }
    void* entry = dlsym(lib, name);
    dlclose(lib);  // the VM keeps the library loaded
    return reinterpret_cast<Entry*>(entry);
  }

  // Links the host class's native AfterWatchAdsReward2 to `entry` from now on.
  void bindRewardEntry(void (*entry)(JNIEnv*, jclass)) {
    jclass cls = env->FindClass(kHostClass);
    ASSERT_FALSE(env->ExceptionCheck());
    JNINativeMethod method{const_cast<char*>("AfterWatchAdsReward2"), const_cast<char*>("()V"),
                           reinterpret_cast<void*>(entry)};
    EXPECT_EQ(env->RegisterNatives(cls, &method, 1), JNI_OK);
    env->DeleteLocalRef(cls);
  }

  JNIEnv* env = gMainEnv;
  LineRecorder log;
  eng::android::JniHost host{gVm, kHostClass};
  eng::Runtime runtime{eng::Backend{.host = &host}, nullptr};

 private:
  template <typename Read>
  void withField(const char* classPath, const char* field, const char* type, Read read) {
    jclass cls = env->FindClass(classPath);
    ASSERT_FALSE(env->ExceptionCheck()) << classPath;
    jfieldID id = env->GetStaticFieldID(cls, field, type);
    ASSERT_FALSE(env->ExceptionCheck()) << field;
    read(cls, id);
    env->DeleteLocalRef(cls);
  }

  std::size_t vmOutputStart_ = 0;
  const char* savedClassName_ = AppActivityClassName;
};

TEST_F(HostBridge, RewardRequestReachesJavaFromAnyThread) {
  // Enough requests that a local reference kept per request would overrun the frame's
  // capacity and draw a -Xcheck:jni warning.
  constexpr int kRequests = 40;
  const auto requests = [] {
    for (int i = 0; i < kRequests; ++i) ObjClass::rewardAd();
  };
  struct Case {
    const char* thread;
    bool ownThread;
  };
  for (const Case& c : {Case{"thread already attached", false}, Case{"thread unknown to the VM", true}}) {
    SCOPED_TRACE(c.thread);
    const jint before = staticInt(kHostClass, "showRewardCalls");
    if (c.ownThread) {
      jint afterwards = JNI_OK;
      std::thread t([&] {
        requests();
        void* unused = nullptr;
        afterwards = gVm->GetEnv(&unused, JNI_VERSION_1_6);
      });
      t.join();
      EXPECT_EQ(afterwards, JNI_EDETACHED) << "the host left the thread attached";
    } else {
      requests();
    }
    EXPECT_EQ(staticInt(kHostClass, "showRewardCalls") - before, kRequests);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  }
}

TEST_F(HostBridge, FailedRequestsAreLoggedNoOps) {
  enum class Via { ExitGame, Host, NoVm };
  struct Case {
    const char* name;
    Via via;
    const char* classPath;
    const char* method;
    const char* signature;
    bool made;                // what callStaticVoid returns
    const char* logMentions;  // the one log line says this
  };
  std::string dotted = kHostClass;
  std::replace(dotted.begin(), dotted.end(), '/', '.');
  const Case cases[] = {
      {"class without exitpopup", Via::ExitGame, kBareClass, "exitpopup", "()V", false,
       "no static method exitpopup()V"},
      {"missing class", Via::ExitGame, "org/corvalen/game/NoSuchActivity", "exitpopup", "()V", false,
       "class org/corvalen/game/NoSuchActivity not found"},
      {"empty class path", Via::Host, "", "showReward", "()V", false, "not of the form"},
      {"dotted class path", Via::Host, dotted.c_str(), "showReward", "()V", false, "not of the form"},
      {"signature with an argument", Via::Host, kHostClass, "showReward", "(I)V", false, "only ()V"},
      {"signature returning a value", Via::Host, kHostClass, "showReward", "()I", false, "only ()V"},
      {"method that throws", Via::Host, kHostClass, "refuse", "()V", true, "IllegalStateException: host refused"},
      {"no VM", Via::NoVm, kHostClass, "showReward", "()V", false, "no Java VM"},
  };
  eng::android::JniHost noVm(nullptr, kHostClass);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.lines.clear();
    const jint rewards = staticInt(kHostClass, "showRewardCalls");
    const jint bareRewards = staticInt(kBareClass, "showRewardCalls");
    const jint exits = staticInt(kHostClass, "exitPopupCalls");
    switch (c.via) {
      case Via::ExitGame:
        AppActivityClassName = c.classPath;
        ObjClass::exitGame();
        break;
      case Via::Host:
        EXPECT_EQ(eng::host::callStaticVoid(c.classPath, c.method, c.signature), c.made);
        break;
      case Via::NoVm:
        EXPECT_EQ(noVm.callStaticVoid(c.classPath, c.method, c.signature), c.made);
        break;
    }
    EXPECT_FALSE(env->ExceptionCheck());
    env->ExceptionClear();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(c.logMentions), std::string::npos) << log.lines[0];
    EXPECT_EQ(staticInt(kHostClass, "showRewardCalls"), rewards);
    EXPECT_EQ(staticInt(kBareClass, "showRewardCalls"), bareRewards);
    EXPECT_EQ(staticInt(kHostClass, "exitPopupCalls"), exits);
  }
}

TEST_F(HostBridge, RewardReportFromJavaThreadsFillsMailbox) {
  // Java threads reach the shipped library's entry, which the VM links by its name (a report
  // that cannot be linked throws). The mailbox it fills is the library's own, so the filling
  // is then checked with this program's copy of the same entry bound to the native method.
  auto* shipped = shippedEntry<void(JNIEnv*, jclass)>(CORVALEN_TEST_REWARD_SYMBOL);
  ASSERT_NE(shipped, nullptr) << CORVALEN_TEST_REWARD_SYMBOL;
  callHost("reportFromThreads", 2);
  EXPECT_EQ(isVideoFlag.load(), 0) << "the VM linked this program's entry instead of the library's";

  bindRewardEntry(&CORVALEN_JNI_REWARD);
  // A second report before the popup polls leaves the same state: granting once is the
  // popup's business, not the mailbox's.
  for (jint reports : {1, 2}) {
    SCOPED_TRACE(reports);
    isVideoFlag = 0;
    isVideoRunning = false;
    callHost("reportFromThreads", reports);
    EXPECT_EQ(isVideoFlag.load(), 1);
    EXPECT_TRUE(isVideoRunning.load());
  }
  bindRewardEntry(shipped);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(HostBridge, LinksReachJavaAsUtf16) {
  struct Case {
    const char* name;
    const char* address;
    std::u16string expected;
    std::size_t logLines;
  };
  const Case cases[] = {
      {"ascii", "https://example.org/store?id=Corvalen+Games", u"https://example.org/store?id=Corvalen+Games", 0},
      {"two- and four-byte characters", "https://example.org/caf\xC3\xA9/\xF0\x9F\x8E\xB2",
       u"https://example.org/caf\u00E9/\U0001F3B2", 0},
      {"stray and cut-short bytes",
       "a\xFF"
       "b\xC3",
       u"a\uFFFDb\uFFFD", 1},
      {"overlong slash and encoded surrogate", "\xC0\xAF|\xED\xA0\x80", u"\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD", 1},
  };
  ASSERT_NE(CurrentGameApplication(), nullptr) << "JNI_OnLoad did not start the application";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.lines.clear();
    ObjClass::MoreGameLink(c.address);
    EXPECT_EQ(staticString(kHostClass, "lastUrl"), c.expected);
    EXPECT_EQ(log.lines.size(), c.logLines);
  }

  log.lines.clear();
  eng::android::JniHost bare(gVm, kBareClass);
  EXPECT_FALSE(bare.openUrl("https://example.org/"));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("no static method openUrl"), std::string::npos) << log.lines[0];
}

TEST_F(HostBridge, LoadHookStartsTheGameOnlyInAJni16Vm) {
  // The shipped hook answers the VM; this program's copy shows what it keeps and starts.
  auto* shipped = shippedEntry<decltype(JNI_OnLoad)>("JNI_OnLoad");
  ASSERT_NE(shipped, nullptr);

  JNIInvokeInterface_ oldFunctions{};
  oldFunctions.GetEnv = &refuseEnv;
  JavaVM oldVm{&oldFunctions};
  struct Case {
    const char* name;
    JavaVM* vm;
    jint result;
    bool starts;              // a new application object is made
    const char* logMentions;  // the one log line says this
  };
  const Case cases[] = {
      {"VM without JNI 1.6", &oldVm, JNI_ERR, false, "without JNI 1.6; not started"},
      {"JNI 1.6 VM", gVm, JNI_VERSION_1_6, true, "corvalen_app_init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.lines.clear();
    EXPECT_EQ(shipped(c.vm, nullptr), c.result);
    const GameApplication* before = CurrentGameApplication();
    EXPECT_EQ(JNI_OnLoad(c.vm, nullptr), c.result);
    EXPECT_EQ(eng::android::loadedJavaVm(), gVm) << "a refused VM is not kept";
    EXPECT_EQ(CurrentGameApplication() != before, c.starts);
    EXPECT_NE(CurrentGameApplication(), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(c.logMentions), std::string::npos) << log.lines[0];
  }
}

}  // namespace
