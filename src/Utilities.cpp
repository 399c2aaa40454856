#include "Utilities.h"

namespace CorvaneLib {

void Utilities::DebugPrint(const FString&, bool) {}
void Utilities::DebugPrint(const char*, bool) {}
void Utilities::DebugPrint(const wchar_t*, bool) {}

}  // namespace CorvaneLib
