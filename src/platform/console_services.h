// Console services: the keyboard, millisecond delays, the tone speaker, the random generator,
// the tick pacing of the fall wait and the text files in the game's directory.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_queue.h"
#include "platform/pcg32.h"

namespace morvex {

class Host;

// One tick of the fall wait lasts this long in real time.
inline constexpr int64_t kTickUs = 80;
// A delay begun, or a tone started or stopped, within this long after the end of a delay counts
// from that end: a real host wakes a little late now and then, and the steps of an effect (a
// delay, a short drawing and a tone) keep their length on the program's own timeline.
inline constexpr int64_t kDelayChainUs = 5000;

// Run-time error numbers of the file services.
enum RuntimeError : int {
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorTooManyOpenFiles = 4,
    kErrorAccessDenied = 5,
    kErrorDiskRead = 100,
    kErrorDiskWrite = 101,
    kErrorFileNotOpen = 103,
    kErrorInvalidNumber = 106,
    kErrorOutOfMemory = 203,
};

// The steps of writing a file, each of which can be made to fail in tests.
enum class FileStep : uint8_t { Create, Write, Flush, Close, Rename, Open, Read };

// A fault to inject: the given step fails with errnoValue, on its nth occurrence (from 1).
struct FileFault {
    FileStep step = FileStep::Write;
    int occurrence = 1;
    int errnoValue = 28;  // ENOSPC
};

class ConsoleServices {
  public:
    ConsoleServices(Host& host, std::string directory);
    ~ConsoleServices();
    ConsoleServices(const ConsoleServices&) = delete;
    ConsoleServices& operator=(const ConsoleServices&) = delete;

    // Keyboard.
    bool keyPressed();
    uint8_t readKey();
    // Time.
    void delayMs(int ms);
    // Lets up to n ticks of the fall wait pass, fewer when a key arrives meanwhile: the return
    // value is the number of ticks passed (1..n), the last of which is the first tick after the
    // key. Ticks lost to a slow moment are not made up in a burst.
    int passTicks(int n);
    // Speaker.
    void startTone(int hz);
    void stopTone();
    // Random numbers.
    void randomize();
    int random(int n);

    // Files, one open at a time, in the game's directory.
    bool fileExists(std::string_view name);
    void openForReading(std::string_view name);
    void createFile(std::string_view name);
    uint8_t readChar();
    int32_t readNumber();
    void skipLine();
    void writeText(std::string_view text);
    void writeChar(uint8_t c);
    void writeNumber(int32_t n);
    void writeLineEnd();
    void closeFile();

    // Prints "Runtime error NNN at SSSS:OOOO." and ends the program with status NNN.
    [[noreturn]] void fatalFileError(int errorNumber, uint16_t site);

    // Test seams.
    void injectFileFault(std::optional<FileFault> fault) {
        fault_ = fault;
        faultCount_ = 0;
    }
    const std::string& directory() const { return directory_; }
    KeyQueue& keys() { return keys_; }

  private:
    std::string pathOf(std::string_view name) const;
    int faultFor(FileStep step);
    [[noreturn]] void failWrite(int errnoValue, uint16_t site);
    bool fillReadBuffer();
    int peekByte();
    void writeBytes(const char* data, size_t size, uint16_t site);

    Host& host_;
    std::string directory_;
    KeyQueue keys_;
    std::optional<uint8_t> pendingScanCode_;
    Pcg32 rng_;
    int64_t tickClockUs_ = -1;
    // Where the last delay ended, while no other wait has come since; -1 otherwise.
    int64_t delayEndUs_ = -1;
    // The program time that counts as now (read at now) for a delay or a tone.
    int64_t stepStartUs(int64_t now) const;

    // The one open file.
    enum class FileMode : uint8_t { None, Reading, Writing };
    FileMode mode_ = FileMode::None;
    int fd_ = -1;
    std::string finalPath_;
    std::string tempPath_;
    std::vector<uint8_t> readBuffer_;
    size_t readPos_ = 0;
    bool readEof_ = false;
    size_t bytesRead_ = 0;
    static constexpr size_t kMaxReadBytes = size_t{16} << 20;

    std::optional<FileFault> fault_;
    int faultCount_ = 0;
};

}  // namespace morvex
