#pragma once
// What the library's load hook keeps for the Android composition.
#include <jni.h>

namespace eng::android {

// The VM the library was loaded into (set by JNI_OnLoad), or null before that.
JavaVM* loadedJavaVm();

}  // namespace eng::android
