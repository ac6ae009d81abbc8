// "download\MiniThunderPlatform.exe": the download engine's companion. The transfers run in
// xldl.dll; the companion only has to exist for as long as the engine is initialised (the
// firewall entry names it). It lives until its standard input, a pipe from the engine, ends.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (!input || input == INVALID_HANDLE_VALUE) return 2;  // not started by the engine
    char buffer[256];
    DWORD read = 0;
    while (::ReadFile(input, buffer, sizeof(buffer), &read, nullptr)) {
    }
    return 0;
}
