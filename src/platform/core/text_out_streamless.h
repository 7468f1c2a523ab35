#pragma once

// The page's TextOut (see text_out.h): a writer with the same << as a
// stream for the few kinds of values the reports print, over C's files.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <ios>
#include <string>
#include <string_view>
#include <type_traits>

namespace suntan {

class TextOut {
 public:
  // Takes each piece of text as it is written.
  using Sink = void (*)(void* context, std::string_view text);
  using Flush = void (*)(void* context);
  TextOut(Sink sink, void* context, Flush flush = nullptr)
      : sink_(sink), context_(context), flush_(flush) {}
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  TextOut& flush() {
    if (flush_) flush_(context_);
    return *this;
  }
  TextOut& operator<<(std::string_view text) {
    if (sink_ && !text.empty()) sink_(context_, text);
    return *this;
  }
  TextOut& operator<<(const char* text) { return *this << std::string_view(text); }
  TextOut& operator<<(const std::string& text) { return *this << std::string_view(text); }
  TextOut& operator<<(char c) { return *this << std::string_view(&c, 1); }
  template <class N>
  requires(std::is_integral_v<N> && !std::is_same_v<N, char> && !std::is_same_v<N, bool>) TextOut&
  operator<<(N number) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    return *this << std::string_view(text, static_cast<size_t>(end - text));
  }
  // As a stream writes a double by default: six significant digits.
  TextOut& operator<<(double number) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%g", number);
    return *this << std::string_view(text, n > 0 ? static_cast<size_t>(n) : 0);
  }

 protected:
  void set_sink(Sink sink, void* context, Flush flush) {
    sink_ = sink;
    context_ = context;
    flush_ = flush;
  }

 private:
  Sink sink_;
  void* context_;
  Flush flush_;
};

// The trace's file: the part of std::ofstream that the program uses.
class TextFile : public TextOut {
 public:
  TextFile() : TextOut(nullptr, nullptr) {}
  ~TextFile() { close(); }
  void open(const std::filesystem::path& path, std::ios_base::openmode) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    failed_ = file_ == nullptr;
    if (file_) set_sink(&Write, this, &FlushFile);
  }
  bool is_open() const { return file_ != nullptr; }
  void close() {
    if (!file_) return;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    set_sink(nullptr, nullptr, nullptr);
  }
  bool fail() const { return failed_; }
  bool good() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  bool operator!() const { return failed_; }

 private:
  static void Write(void* context, std::string_view text) {
    auto* self = static_cast<TextFile*>(context);
    if (std::fwrite(text.data(), 1, text.size(), self->file_) != text.size()) self->failed_ = true;
  }
  static void FlushFile(void* context) {
    auto* self = static_cast<TextFile*>(context);
    if (std::fflush(self->file_) != 0) self->failed_ = true;
  }
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// The program's standard output and standard error.
TextOut& StandardOut();
TextOut& StandardError();

}  // namespace suntan
