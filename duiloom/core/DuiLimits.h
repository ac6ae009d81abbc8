// Every bound that input can push the framework against (a skin package and the files it
// names, a picture the user chooses, a text a control is given), in one place, each with why it
// is that number. Past a bound the framework leaves out or cuts only what passed it, with a log
// line, and goes on; none of these is near what a real skin needs. The README's limits section
// lists exactly these. A class that applies one names it here and keeps at most a local alias.
//
// Numbers that no input chooses stay with the code they describe: the zip format's own sizes
// (ZipCursor.cpp: the end record's comment is at most 0xFFFF bytes), the rich edit's default
// length (TxtWinHost.cpp: the system's 32,767 characters), the sizes of the Flash player's
// registry values read (DuiFlashCtrl.cpp), and layout constants (margins, batch sizes).
#pragma once

#include <windows.h>

// ---- Skin XML -------------------------------------------------------------------------------
// Elements nest at most this deep: every level is a C++ call frame, and real dialogs nest a
// dozen levels at most.
constexpr int kDuiMaxXmlNesting = 64;

// ---- One top-level load (a dialog, a popup, a menu, the resource lists at start) ---------------
// A control costs about a millisecond to make and paint first under Wine: the bound keeps the
// widest load within seconds (the product's largest dialog makes about a hundred).
constexpr int kDuiMaxLoadElements = 3000;  // controls, menu rows and separators made in one load
constexpr int kDuiMaxLoadFiles = 256;      // files (and resource lists) read in one load
// Characters of text one load keeps: 4 Mi characters are 8 MB, a thousand times the product's.
constexpr int kDuiMaxLoadTextChars = 4 * 1024 * 1024;  // written or expanded
// Decoded picture bytes one load keeps: four of the largest a file may hold.
constexpr ULONGLONG kDuiMaxLoadPictureBytes = 256ull * 1024 * 1024;
// One text once its string references expand: a page of text is a few thousand characters.
constexpr int kDuiMaxExpandedTextChars = 64 * 1024;
// References replaced in one text: values that nest without a cycle still multiply.
constexpr int kDuiMaxStringReplacements = 1024;
// A reference chain re-reads the text it grows in; this keeps that work within a second.
constexpr long long kDuiMaxLoadScannedChars = 32ll * 1024 * 1024;  // characters scanned expanding references
// Files loaded into one and the same item control (a cell's "div" naming itself, or a ring of
// files): a ring ends here long before a name comes round again. Elements nest under the one
// bound above.
constexpr int kDuiMaxItemXmlDepth = 8;
// Folders a skin lookup remembers as missing: enough for every folder a skin names; a skin
// naming ever new folders only loses speed.
constexpr size_t kDuiMaxMissingFolders = 64;
// A repeated failure (a file missing from every include) would flood the log: the first line
// of a kind is written, and the load's end sums up the rest in one line.
constexpr int kDuiMaxLinesOfAKind = 1;  // log lines of one kind in one load
// Lines of every kind together that one load writes: a skin of a few KB can refuse an
// attribute hundreds of thousands of times (30,000 refusals took 7.6 s written one by one).
// The load's end sums up the rest in one line.
constexpr int kDuiMaxLoadLogLines = 100;

// ---- Pictures ---------------------------------------------------------------------------------
// A compressed picture can be tiny and still decode to gigabytes, in a 32-bit process. Skin
// pictures are window-sized at most: 4096 x 4096 or 8192 x 2048 still fit.
constexpr LONG kDuiMaxPictureSide = 8192;
constexpr ULONGLONG kDuiMaxPictureBytes = 64ull * 1024 * 1024;  // decoded, 4 bytes a pixel
// Each PNG chunk besides the image data costs the decoder about 0.7 ms under Wine, each JPEG
// scan about 2 ms per megapixel; real pictures have a dozen chunks and about ten scans.
constexpr DWORD kDuiMaxPngChunks = 256;  // chunks other than IDAT, IHDR and IEND included
constexpr DWORD kDuiMaxJpegScans = 64;
// What pictures and the package keep and repeat. A load charges every picture a control holds
// (a copy as a decode) and every package entry it inflates; past one of these bounds only that
// picture or entry is left out, and the rest of the load goes on.
constexpr DWORD kDuiMaxPictureFrames = 1024;  // frames or pages of one picture: Wine decodes each GIF frame at load
constexpr ULONGLONG kDuiMaxAnimationBytes = kDuiMaxLoadPictureBytes;  // all frames of one picture decoded
constexpr ULONGLONG kDuiMaxPictureFileBytes = 65ull * 1024 * 1024;  // a picture file is read whole: 64 MiB of pixels and headers

// ---- The skin package -------------------------------------------------------------------------
// The largest entry extracted into a handle or a file (4 MB, exactly 4 MB is accepted): skin
// files are small, and a few KB of deflated zeros must not fill a disk.
constexpr DWORD kZipMaxEntrySize = 4 * 1024 * 1024;
// A package file's central directory is kept in memory while the package is open when it is
// at most this large (a skin's is a few KB); a larger one is read record by record.
constexpr DWORD kZipMaxHeldDirectorySize = 1024 * 1024;
constexpr SIZE_T kDuiMaxPackageCacheBytes = 32 * 1024 * 1024;  // inflated entries the package keeps; older ones are inflated again
constexpr ULONGLONG kDuiMaxLoadInflatedBytes = 64ull * 1024 * 1024;  // package bytes one load inflates: the product's whole skin is 0.1 MB

// ---- Windows and controls ---------------------------------------------------------------------
// The largest width and height of a dialog, popup or menu: the screen of an 8K monitor.
constexpr int kDuiMaxDialogSize = 7680;
// A text control measures and draws at most this many characters of its title: GDI+ under
// Wine wraps a text in time that grows with the square of its length. The title is kept whole.
constexpr int kDuiMaxShownTitleChars = 16384;
// A rich edit takes at most this many characters from its file, and a skin's "maxchar" asks
// for no more: the system's rich edit engine under Wine took 47 s to take in a file of 2 Mi
// characters (the most a package entry holds).
constexpr int kDuiMaxRichEditChars = 64 * 1024;
// Composed edit frames kept in all, and the largest one kept at all: a larger frame (a
// window's background) is drawn part by part each time.
constexpr SIZE_T kDuiMaxFrameCacheBytes = 32u * 1024 * 1024;
constexpr SIZE_T kDuiMaxCachedFrameBytes = 4u * 1024 * 1024;
// What an item control's text stamps hold: a column dragged through every width would
// otherwise keep a scratch bitmap of each.
constexpr size_t kDuiMaxTextStampBytes = 16 << 20;
// Its parts, in 4-byte words: past kDuiMaxStampWords of pixels and entries held all stamps go
// (a list scrolled end to end shows every text); scratch bitmaps not used longest go first
// past kDuiMaxStampScratchWords, and a larger one is not made.
constexpr size_t kDuiMaxStampWords = 1 << 20;
constexpr size_t kDuiMaxStampScratchWords = 1 << 21;
static_assert((2 * kDuiMaxStampWords + kDuiMaxStampScratchWords) * 4 <= kDuiMaxTextStampBytes, "the bound holds the parts");
// Longer texts are drawn directly (a stamp's key holds its text), and so are wider rows.
constexpr int kDuiMaxStampTextChars = 1024;
constexpr int kDuiMaxStampRowWidth = 3000;
// Texts whose width or fitted lines an item control keeps: a list refilled many times over
// would otherwise keep every text it ever showed.
constexpr size_t kDuiMaxItemTextCacheEntries = 20000;

// ---- The framework log -------------------------------------------------------------------------
// What the skin's "logFileSize" (KB) and "logFileNumber" may ask for: at least a load's lines
// before the log rotates, at most 16 MiB a file and sixteen backups (a skin asking for
// 2,147,483,647 backups of 1 KB left 1,025 files in the folder).
constexpr int kDuiMinLogFileBytes = 16 * 1024;
constexpr int kDuiMaxLogFileBytes = 16 * 1024 * 1024;
constexpr int kDuiMaxLogBackups = 16;
// One line's message (longer ones are cut), and the backups and path lengths the writer's
// fixed table holds when it prunes: it allocates nothing then.
constexpr int kDuiMaxLogMessageChars = 519;
constexpr int kDuiMaxLogBackupsFound = 1024;
constexpr int kDuiMaxLogPathChars = 1024;

// ---- What windows spend while they live ---------------------------------------------------------
// The images controls keep of themselves (and the buffers they draw through) are one cache of
// the process: past either bound the images drawn longest ago are dropped and drawn again when
// they next show. A buffer alone larger than the whole bound is not made (its control stays
// undrawn). The product's own skin keeps a few hundred images of a few MiB each; three full
// loads (`kDuiMaxLoadElements` each) keep all of theirs.
constexpr ULONGLONG kDuiMaxDrawBufferBytes = 96ull * 1024 * 1024;  // pixels of every kept image
constexpr int kDuiMaxDrawBuffers = 9000;                             // images kept at once
// Of those, the images used most recently hold a canvas: a memory DC and a bitmap, two GDI
// objects, of Windows' 10,000 a process. The others wait as plain pixels in heap memory (no GDI
// object) and are copied back into a canvas when they are next drawn from or into: a dialog of
// thousands of controls holds at most this many canvases, and a page of the product's own skin
// shows fewer controls, so its repaints copy nothing back.
constexpr int kDuiMaxLiveDrawCanvases = 256;
// What controls hold of GDI objects of their own for as long as they live, outside the caches
// here: the system's rich edit engine holds one a rich edit (a web view holds none: its page is
// drawn through the web view library's one canvas and fonts). Each is charged to one count of
// the process where it is made and given back when it goes (`CDuiGdiCharge`); past the bound a
// control makes no more of them and stays, empty: three dialogs of 1,500 rich edits held 4,500
// before. The product's skin holds a few.
constexpr int kDuiMaxHeldGdiObjects = 2000;
// What a skin's windows may hold in all, the held objects, the live canvases and the rest
// (windows' own canvases, shared fonts and brushes, item controls' surfaces: a few hundred),
// well under Windows' 10,000 a process, past which every GDI call of the process fails.
constexpr int kDuiMaxProcessGdiObjects = 4000;
static_assert(kDuiMaxHeldGdiObjects + 2 * kDuiMaxLiveDrawCanvases + 1000 <= kDuiMaxProcessGdiObjects,
              "the bound holds the parts and room for the rest");
// An animated picture keeps all its frames drawn side by side up to this size; a longer strip
// keeps the shown frame alone and draws each frame as it comes.
constexpr ULONGLONG kDuiMaxAnimationStripBytes = 8ull * 1024 * 1024;
// One load (a dialog, popup or menu with every file it includes) ends by this time: past it the
// rest of the load is skipped with one line, and the window opens with what was made.
constexpr DWORD kDuiMaxLoadMilliseconds = 4000;
// One paint of a window lays out at most about this many characters of its titles (the control
// that passes it finishes); the controls after it are drawn by the next paints. Under Wine a
// character laid out costs about 12 us: a paint takes a second and a half at most.
constexpr long long kDuiMaxPaintLaidOutChars = 128 * 1024;
// ... and draws again at most about this many pixels of images (32 MiB, a fifth of a second):
// a window of thousands of window-sized controls shows at once and fills in.
constexpr long long kDuiMaxPaintRebuiltPixels = 8 * 1024 * 1024;
// A picture drawn through GDI+ counts against the same share by what it costs, in pixels of
// that share (about 24 ns each). Measured under Wine: a call costs about 100 us whatever it
// draws; a scaled draw reads its whole source area (13 ns a pixel) and resamples every pixel
// it lands on (84 ns); an unscaled one copies what it lands on (28 ns). A small button
// stretching one picture over four looks of nine parts costs no pixels to speak of, yet took
// 7 ms: two thousand of them held the first paint for 13.6 s.
constexpr long long kDuiPictureDrawCallPixels = 4096;
constexpr long long kDuiPictureResampledPixelWeight = 4;  // per pixel landed on by a scaled draw
constexpr long long kDuiPictureSourcePixelsPerPixel = 2;  // source pixels a scaled draw reads per pixel
// The skin's animations (progress bars and animated pictures with their "timer-count") step on
// the window's 30 ms tick: at most once every two ticks each, and at most this many steps on
// one tick in one window. Each step repaints its control; a thousand of them every tick kept a
// core busy while the window sat idle.
constexpr int kDuiMinAnimationTicks = 2;
constexpr int kDuiMaxAnimationStepsPerTick = 8;
// The animations of all the windows of a thread take at most this share of its time together:
// past it, ticks pass without steps until the thread has rested (a step repaints what lies over
// its control too).
constexpr int kDuiMaxAnimationCpuPercent = 25;
