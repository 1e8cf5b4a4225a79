// The legacy layer's part in the library's load and unload notifications.
#pragma once

namespace termlink::legacy {

// Loads "pendlink.dll", "quorlink.dll", "tarnlink.dll" and "orvlink2.dll", in this order, where
// they can be found; one that cannot is tried again when a call needs it.
void OnProcessAttach();

// Releases "pendlink.dll", "quorlink.dll" and "tarnlink.dll", then the match cache, then
// "orvlink2.dll". Afterwards the layer is as before its first use.
void OnProcessDetach();

}  // namespace termlink::legacy
