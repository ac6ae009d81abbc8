// The pages and the update manifest the loopback server hands out. Pages use the small HTML
// subset the web view stand-in draws, and reach the program only through its three script
// natives: "CheckSoftStat", "DownLoadSoft" and "ChangeSoftState".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace VxDemo {

// What the update server offers. Texts are UTF-8; the update library converts them.
struct UpdateOffer {
    std::string version = "1.0.1.0";
    std::string description = "Vexanor 1.0.1.0\n修正了下载暂停后无法继续的问题。";
    bool silent = false;
    int forcedCode = 0;  // 0: none; else the code the update library answers for a new version
    std::string package = "VexanorSetup-1.0.1.0.exe";
    uint64_t packageSize = 256 * 1024;
};

// The home page recommends a few programs of the demo catalogue by software id (the
// function library's demo catalogue numbers its programs from 1001).
struct HomeTile {
    int softId;
    const char* name;
};
const std::vector<HomeTile>& HomeTiles();

std::string HomePage();
std::string DetailPage(int softId);
// "manifest.ini": one "key=value" per line; line breaks in the description become "\n".
std::string ManifestText(const UpdateOffer& offer);

}  // namespace VxDemo
