#pragma once
// The library's entry points from Java, and what its load hook keeps for the Android
// composition.
#include <jni.h>

#ifndef CORVALEN_JNI_REWARD
#error "CORVALEN_JNI_REWARD must name the native method of the host class (set by android/CMakeLists.txt)"
#endif

// JNI_OnLoad is declared by jni.h. The host's "static native void AfterWatchAdsReward2()", under
// the name the VM links it by, which follows the host class path.
extern "C" JNIEXPORT void JNICALL CORVALEN_JNI_REWARD(JNIEnv*, jclass);

namespace eng::android {

// The VM the library was loaded into (set by JNI_OnLoad), or null before that.
JavaVM* loadedJavaVm();

}  // namespace eng::android
