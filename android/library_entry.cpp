// The library's two entry points from Java: the load hook and the host's reward report.
#include <jni.h>

#include <atomic>

#include "android/library_entry.hpp"
#include "app/game_application.hpp"
#include "app/obj_class.hpp"
#include "engine/core/log.hpp"

namespace {
std::atomic<JavaVM*> gVm{nullptr};
}

JavaVM* eng::android::loadedJavaVm() { return gVm.load(); }

// Runs on the thread that calls System.load: keeps the VM, then starts the application.
// Without JNI 1.6 the load fails (JNI_ERR makes System.load throw) rather than start a game
// that cannot reach its host.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  void* env = nullptr;
  if (!vm || vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) {
    eng::logMessage(eng::LogLevel::Error, "host", "library loaded into a VM without JNI 1.6; not started");
    return JNI_ERR;
  }
  gVm.store(vm);
  corvalen_app_init(env);
  return JNI_VERSION_1_6;
}

// The host's "static native void AfterWatchAdsReward2()": a rewarded video has earned its
// reward. Called on whatever thread the host's video callback runs on; the mailbox it fills
// is atomic.
extern "C" JNIEXPORT void JNICALL CORVALEN_JNI_REWARD(JNIEnv*, jclass) { AfterWatchAdsReward2(); }
