/*
 * Stands in for the thermcore call table: each fake call logs itself as "Name(args)" into the live
 * FakeThermcore's log and answers from fields the test set on it. Constructing a FakeThermcore
 * makes it the instance all calls read. Destroying it unregisters it only if it is still that
 * instance. A FakeThermcore must therefore outlive every call made through calls(). Tests then
 * read the log back with names() for the call order or argsOf() for one call's arguments.
 */
#include "fake_thermcore.h"

#include <cstdio>
#include <cstring>

namespace thermcore::testing {
namespace {

// Set by the most recently constructed FakeThermcore; every fake call below reads it through
// fake().
FakeThermcore* g_fake = nullptr;
// Only the address is used, as the handle Handle() gives out: non-null and the same for every
// fake. Its bytes are never touched.
char g_object[16];

FakeThermcore& fake() { return *g_fake; }

// Appends "name(text)" to the log, with the text cut at 511 characters by snprintf. With no args
// the format is printed through "%s", so a literal % stays as written. For example, record("Next")
// logs "Next()".
template <typename... Args>
void record(const char* name, const char* format = "", Args... args) {
    char text[512];
    if constexpr (sizeof...(Args) == 0) {
        std::snprintf(text, sizeof text, "%s", format);
    } else {
        std::snprintf(text, sizeof text, format, args...);
    }
    fake().log.push_back(std::string(name) + "(" + text + ")");
}

// Brings any handle or window pointer to const void*, the type %p expects.
const void* ptr(const void* p) { return p; }

// Logs window, path and kind, and reports both frame bounds as 0 where their pointers are given.
// The handle returned is whatever the test put in loadResult.
IfrHandle LoadFile(void* window, const char* path, int kind, int* first, int* last) {
    record("LoadFile", "%p,%s,%d", ptr(window), path, kind);
    if (first != nullptr) *first = 0;
    if (last != nullptr) *last = 0;
    return fake().loadResult;
}
// Only the length is logged, not the buffer's bytes.
IfrHandle LoadBuffer(void* window, const void*, int length) {
    record("LoadBuffer", "%p,%d", ptr(window), length);
    return fake().loadResult;
}
IfrHandle LoadBufferRef(void* window, const void*, int length) {
    record("LoadBufferRef", "%p,%d", ptr(window), length);
    return fake().loadResult;
}
int CloseFile(IfrHandle h) {
    record("CloseFile", "%p", ptr(h));
    return fake().closeResult;
}
void Free(IfrHandle h) { record("Free", "%p", ptr(h)); }
// Always succeeds, reporting the fake's width and height.
int GetImageWidthHeight(IfrHandle, int* w, int* h) {
    record("GetImageWidthHeight");
    *w = fake().width;
    *h = fake().height;
    return 0;
}
void GetCCDImageWidthHeight(IfrHandle, int* w, int* h) {
    record("GetCCDImageWidthHeight");
    *w = fake().photoWidth;
    *h = fake().photoHeight;
}
int GetFileLen(IfrHandle) {
    record("GetFileLen");
    return 0;
}
void GetFileBuff(IfrHandle, void*) { record("GetFileBuff"); }
int SetColorRuler(IfrHandle, const char* path) {
    record("SetColorRuler", "%s", path);
    return fake().rulerResult;
}
// Logs only whether a callback was given; the callback is never invoked, so no stream frames
// arrive.
int ReceiveStream(IfrHandle, IfrStreamProc proc) {
    record("ReceiveStream", "%s", proc != nullptr ? "callback" : "null");
    return 0;
}
int Next(IfrHandle) {
    record("Next");
    return fake().nextResult;
}
void GetFileVer(IfrHandle, int* scheme, int* version) {
    record("GetFileVer");
    *scheme = fake().scheme;
    *version = fake().version;
}
int GetEmissDis(IfrHandle, float* e, float* d) {
    record("GetEmissDis");
    *e = fake().emissivity;
    *d = fake().distance;
    return 0;
}
int SetEmissDis(IfrHandle, float e, float d) {
    record("SetEmissDis", "%.2f,%.2f", static_cast<double>(e), static_cast<double>(d));
    return 0;
}
int GetAmbHum(IfrHandle, float* a, float* h) {
    record("GetAmbHum");
    *a = fake().ambient;
    *h = fake().humidity;
    return 0;
}
int SetAmbHum(IfrHandle, float a, float h) {
    record("SetAmbHum", "%.2f,%.2f", static_cast<double>(a), static_cast<double>(h));
    return 0;
}
int GetAtmoTemp(IfrHandle, float* t) {
    record("GetAtmoTemp");
    *t = fake().atmosphere;
    return 0;
}
int SetAtmoTemp(IfrHandle, float t) {
    record("SetAtmoTemp", "%.2f", static_cast<double>(t));
    return 0;
}
// When fillsRecords is false it fails with -1 and leaves out untouched. Otherwise it copies the
// fake's whole points array, so out must hold at least that many records.
int GetPointInfo(IfrHandle, IfrPointInfo* out) {
    record("GetPointInfo");
    if (!fake().fillsRecords) return -1;
    std::memcpy(out, fake().points, sizeof fake().points);
    return 0;
}
int GetLineInfo(IfrHandle, IfrLineInfo* out) {
    record("GetLineInfo");
    if (!fake().fillsRecords) return -1;
    std::memcpy(out, fake().lines, sizeof fake().lines);
    return 0;
}
int GetRectInfo(IfrHandle, IfrRectInfo* out) {
    record("GetRectInfo");
    if (!fake().fillsRecords) return -1;
    std::memcpy(out, fake().rects, sizeof fake().rects);
    return 0;
}
// Copies fixed widths of 8, 16, 16 and 32 bytes from the fake's arrays, so the caller's buffers
// must be at least that large. last is written only when writesLastByte is set, letting a test
// check what the caller does with an unwritten byte.
void GetDeviceDate(IfrHandle, char* model, char* firmware, char* serial, char* dateTime,
                   char* deviceByte, int* low, int* high, char* last) {
    record("GetDeviceDate");
    std::memcpy(model, fake().model, 8);
    std::memcpy(firmware, fake().firmware, 16);
    std::memcpy(serial, fake().serial, 16);
    std::memcpy(dateTime, fake().dateTime, 32);
    *deviceByte = fake().deviceByte;
    *low = fake().rangeLow;
    *high = fake().rangeHigh;
    if (fake().writesLastByte) *last = fake().lastByte;
}
void GetColorID(IfrHandle, int* id) {
    record("GetColorID");
    *id = fake().colorId;
}
void SetFilterType(IfrHandle, int type) { record("SetFilterType", "%d", type); }
int GetHistogramMaxGray(IfrHandle) {
    record("GetHistogramMaxGray");
    return fake().histMax;
}
int GetHistogramMinGray(IfrHandle) {
    record("GetHistogramMinGray");
    return fake().histMin;
}
void SetHistogramMaxGray(IfrHandle, int g) { record("SetHistogramMaxGray", "%d", g); }
void SetHistogramMinGray(IfrHandle, int g) { record("SetHistogramMinGray", "%d", g); }
void SetAGCStatus(IfrHandle, int on) { record("SetAGCStatus", "%d", on); }
void DoHistogramProcess(IfrHandle, const unsigned short*) { record("DoHistogramProcess"); }
// The conversion comes from the test-supplied grayToTemp; TempToGray and GetPointTemp work the
// same way.
float GrayToTemp(IfrHandle, int gray) {
    record("GrayToTemp", "%d", gray);
    return fake().grayToTemp(gray);
}
int TempToGray(IfrHandle, float t) {
    record("TempToGray", "%.2f", static_cast<double>(t));
    return fake().tempToGray(t);
}
// Reuses histMin and histMax as the region's extremes and leaves both point outputs untouched.
int GetRectMinMaxGray(IfrHandle, int x1, int y1, int x2, int y2, int* minGray, IfrPoint*, int* maxGray,
                      IfrPoint*) {
    record("GetRectMinMaxGray", "%d,%d,%d,%d", x1, y1, x2, y2);
    *minGray = fake().histMin;
    *maxGray = fake().histMax;
    return 0;
}
float GetPointTemp(IfrHandle, int x, int y) {
    record("GetPointTemp", "%d,%d", x, y);
    return fake().pointTemp(x, y);
}
void GetBoardCoord(IfrHandle, int* x, int* y, int* w, int* h) {
    record("GetBoardCoord");
    *x = fake().boardX;
    *y = fake().boardY;
    *w = fake().boardW;
    *h = fake().boardH;
}
void SetIRInvert(IfrHandle, int flag) { record("SetIRInvert", "%d", flag); }
int SetIsothermTemp(IfrHandle, int on, float low, float high, int colour, int index) {
    record("SetIsothermTemp", "%d,%.2f,%.2f,%d,%d", on, static_cast<double>(low),
           static_cast<double>(high), colour, index);
    return 0;
}
// Fills buffer only when dibResult is 0, a buffer is given and n, from ThermcoreDibFileSize(width,
// height), is positive. Bytes 0 and 1 become "BM", and from offset 14 every byte is (i - 14) %
// 251, overwriting the rest of the zeroed 54-byte header. For example, bytes 14 and 265 are both
// 0. The reported size is dibSize when it is 0 or more, otherwise n, so a test can claim a size
// other than what was written.
int OutputDIB(IfrHandle, unsigned char* buffer, int* size, int flag) {
    record("OutputDIB", "%d", flag);
    const int n = ThermcoreDibFileSize(fake().width, fake().height);
    if (fake().dibResult == 0 && buffer != nullptr && n > 0) {
        std::memset(buffer, 0, 54);
        buffer[0] = 'B';
        buffer[1] = 'M';
        for (int i = 14; i < n; ++i) buffer[i] = static_cast<unsigned char>((i - 14) % 251);
    }
    if (size != nullptr) *size = fake().dibSize >= 0 ? fake().dibSize : n;
    return fake().dibResult;
}
// Reports size 0 and success and leaves the image pointer unset.
int OutputCCDDIB(IfrHandle, unsigned char**, int* size, int flag) {
    record("OutputCCDDIB", "%d", flag);
    if (size != nullptr) *size = 0;
    return 0;
}
// Returns 1 whatever the path.
int SaveCCDFile(IfrHandle, const char* path, int*) {
    record("SaveCCDFile", "%s", path);
    return 1;
}
// A null handle yields -1 without consulting the fake; otherwise the result is existSound.
int ExistSound(IfrHandle h) {
    record("ExistSound");
    return h == nullptr ? -1 : fake().existSound;
}
int GetSoundFile(IfrHandle, const char* path) {
    record("GetSoundFile", "%s", path);
    return fake().soundFileResult;
}
// A photo counts as present exactly when photoWidth is positive.
int ExistCCD(IfrHandle) {
    record("ExistCCD");
    return fake().photoWidth > 0 ? 1 : 0;
}
int ExistRemark(IfrHandle) {
    record("ExistRemark");
    return 0;
}
// Remarks never exist here, and saving them fails with -1, as does MemSaveToVNI.
int SaveRemarkFile(IfrHandle, const char* path) {
    record("SaveRemarkFile", "%s", path);
    return -1;
}
int MemSaveToVNI(IfrHandle, const char* path) {
    record("MemSaveToVNI", "%s", path);
    return -1;
}
// Always hands back a null surface with success.
int GetDrawBuffer(IfrHandle, const unsigned short*, IfrSurface** surface) {
    record("GetDrawBuffer");
    if (surface != nullptr) *surface = nullptr;
    return 0;
}
void Flip(IfrHandle) { record("Flip"); }

// Returned by calls() for every fake. The designated initializers must follow the member order of
// IfrCalls.
const IfrCalls kFakeCalls{
    .LoadFile = LoadFile,
    .LoadBuffer = LoadBuffer,
    .LoadBufferRef = LoadBufferRef,
    .CloseFile = CloseFile,
    .Free = Free,
    .GetImageWidthHeight = GetImageWidthHeight,
    .GetCCDImageWidthHeight = GetCCDImageWidthHeight,
    .GetFileLen = GetFileLen,
    .GetFileBuff = GetFileBuff,
    .SetColorRuler = SetColorRuler,
    .ReceiveStream = ReceiveStream,
    .Next = Next,
    .GetFileVer = GetFileVer,
    .GetEmissDis = GetEmissDis,
    .SetEmissDis = SetEmissDis,
    .GetAmbHum = GetAmbHum,
    .SetAmbHum = SetAmbHum,
    .GetAtmoTemp = GetAtmoTemp,
    .SetAtmoTemp = SetAtmoTemp,
    .GetPointInfo = GetPointInfo,
    .GetLineInfo = GetLineInfo,
    .GetRectInfo = GetRectInfo,
    .GetDeviceDate = GetDeviceDate,
    .GetColorID = GetColorID,
    .SetFilterType = SetFilterType,
    .GetHistogramMaxGray = GetHistogramMaxGray,
    .GetHistogramMinGray = GetHistogramMinGray,
    .SetHistogramMaxGray = SetHistogramMaxGray,
    .SetHistogramMinGray = SetHistogramMinGray,
    .SetAGCStatus = SetAGCStatus,
    .DoHistogramProcess = DoHistogramProcess,
    .GrayToTemp = GrayToTemp,
    .TempToGray = TempToGray,
    .GetPointTemp = GetPointTemp,
    .GetRectMinMaxGray = GetRectMinMaxGray,
    .GetBoardCoord = GetBoardCoord,
    .SetIRInvert = SetIRInvert,
    .SetIsothermTemp = SetIsothermTemp,
    .OutputDIB = OutputDIB,
    .OutputCCDDIB = OutputCCDDIB,
    .SaveCCDFile = SaveCCDFile,
    .ExistSound = ExistSound,
    .GetSoundFile = GetSoundFile,
    .ExistCCD = ExistCCD,
    .ExistRemark = ExistRemark,
    .SaveRemarkFile = SaveRemarkFile,
    .MemSaveToVNI = MemSaveToVNI,
    .GetDrawBuffer = GetDrawBuffer,
    .Flip = Flip,
    // The fake holds no image memory: the holders skip both.
    .KeepColourImage = nullptr,
    .HeldBytes = nullptr,
};

}  // namespace

// Every point, rect and line record starts in state 2 before the fake registers itself, so the
// latest constructed fake receives all calls.
FakeThermcore::FakeThermcore() {
    for (auto& p : points) p.state = 2;
    for (auto& r : rects) r.state = 2;
    for (auto& l : lines) l.state = 2;
    g_fake = this;
}

// Clears the global only if it still points here, so destroying an older fake leaves a newer one
// registered.
FakeThermcore::~FakeThermcore() {
    if (g_fake == this) g_fake = nullptr;
}

const IfrCalls& FakeThermcore::calls() const { return kFakeCalls; }

IfrHandle FakeThermcore::Handle() { return static_cast<IfrHandle>(g_object); }

// Cuts each entry at its first '(', giving the call names in the order the calls were made.
std::vector<std::string> FakeThermcore::names() const {
    std::vector<std::string> out;
    for (const auto& entry : log) out.push_back(entry.substr(0, entry.find('(')));
    return out;
}

// Keeps entries whose part before '(' equals name exactly, so "GetHistogram" does not match
// "GetHistogramMaxGray". It returns the text between the parentheses: "SetAtmoTemp(21.50)" gives
// "21.50".
std::vector<std::string> FakeThermcore::argsOf(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& entry : log) {
        const size_t open = entry.find('(');
        if (entry.compare(0, open, name) == 0) out.push_back(entry.substr(open + 1, entry.size() - open - 2));
    }
    return out;
}

}  // namespace thermcore::testing
