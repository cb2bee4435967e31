// The pictures and texts compiled into the program.
#pragma once

// Registers the compiled-in resources; safe to call more than once. The core
// is a static library, so its resources are not registered by themselves.
void ensureQuillonResources();
