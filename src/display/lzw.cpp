#include "display/lzw.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads the next chunk: min(width, bytes left) bytes, after growing the width
// when the dictionary has outgrown it and going back to 9 bits after a clear.
// Bits left in the old chunk are dropped. False at the end of the input.
bool LoadChunk(LzwRleDecoder* s) {
  for (;;) {
    if (s->freeCode > s->maxCode) {
      ++s->width;
      s->maxCode = s->width >= 12 ? kLzwCodeLimit : (1 << s->width) - 1;
    }
    if (s->clearFlag) {
      s->width = 9;
      s->maxCode = 511;
      s->clearFlag = false;
    }
    const size_t left = s->inputBytes - s->inputPos;
    const size_t n = std::min(static_cast<size_t>(s->width), left);
    if (n == 0) return false;
    if (left >= n + 3) {
      s->chunk = s->input + s->inputPos;
    } else {
      std::memset(s->chunkCopy, 0, sizeof s->chunkCopy);
      std::memcpy(s->chunkCopy, s->input + s->inputPos, n);
      s->chunk = s->chunkCopy;
    }
    s->inputPos += n;
    s->chunkBits = static_cast<int32_t>(n * 8);
    s->bitPos = 0;
    if (s->width <= s->chunkBits) return true;
  }
}

// The next code, -1 at the end of the input. A code is taken only while at
// least `width` bits remain in the chunk.
inline int32_t GetCode(LzwRleDecoder* s) {
  if (s->clearFlag || s->bitPos + s->width > s->chunkBits || s->freeCode > s->maxCode) {
    if (!LoadChunk(s)) return -1;
  }
  const uint8_t* c = s->chunk + (s->bitPos >> 3);
  const uint32_t v = c[0] | static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[2]) << 16;
  const int32_t code = static_cast<int32_t>((v >> (s->bitPos & 7)) & ((1u << s->width) - 1));
  s->bitPos += s->width;
  return code;
}

inline int32_t StringLength(const LzwRleDecoder* s, int32_t code) {
  return code < 256 ? 1 : s->length[code];
}

// Writes the string of a code at dst (exactly its recorded length, however
// the chain of a damaged dictionary runs) and returns the length.
inline int32_t WriteString(const LzwRleDecoder* s, int32_t code, uint8_t* dst) {
  const int32_t len = StringLength(s, code);
  uint8_t* p = dst + len;
  for (int32_t i = len; i > 1; --i) {
    *--p = s->suffix[code];
    code = s->prefix[code];
  }
  *--p = static_cast<uint8_t>(code);
  return len;
}

// Decodes one code into the stage. False when the input has ended or the
// stream is damaged.
bool DecodeOneCode(LzwRleDecoder* s) {
  int32_t code = GetCode(s);
  if (code < 0) {
    s->inputEnded = true;
    return false;
  }
  uint8_t* dst = s->stage + s->stageEnd;
  if (!s->started) {
    s->started = true;
    if (code >= 256) {  // the first code must be a byte
      s->damaged = true;
      return false;
    }
    s->oldCode = code;
    s->finChar = static_cast<uint8_t>(code);
    *dst = s->finChar;
    ++s->stageEnd;
    return true;
  }
  if (code == kLzwClearCode) {
    s->freeCode = kLzwClearCode;
    s->clearFlag = true;
    code = GetCode(s);
    if (code < 0) {
      s->inputEnded = true;
      return false;
    }
  }
  const int32_t inCode = code;
  int32_t len;
  if (code >= s->freeCode) {
    // Only the code about to be made can be sent before it exists.
    if (code > s->freeCode || StringLength(s, s->oldCode) >= kLzwLongestString) {
      s->damaged = true;
      return false;
    }
    len = WriteString(s, s->oldCode, dst);
    dst[len] = s->finChar;
    ++len;
  } else {
    if (StringLength(s, code) > kLzwLongestString) {
      s->damaged = true;
      return false;
    }
    len = WriteString(s, code, dst);
  }
  s->stageEnd += static_cast<size_t>(len);
  s->finChar = dst[0];
  if (s->freeCode < kLzwCodeLimit) {
    const int32_t f = s->freeCode;
    s->prefix[f] = static_cast<uint16_t>(s->oldCode);
    s->suffix[f] = s->finChar;
    s->length[f] = static_cast<uint16_t>(StringLength(s, s->oldCode) + 1);
    s->freeCode = f + 1;
  }
  s->oldCode = inCode;
  return true;
}

}  // namespace

void StartLzwRle(LzwRleDecoder* s, const uint8_t* input, size_t inputBytes) {
  s->input = input;
  s->inputBytes = input ? inputBytes : 0;
  s->inputPos = 0;
  s->chunk = s->chunkCopy;
  std::memset(s->chunkCopy, 0, sizeof s->chunkCopy);
  s->chunkBits = 0;
  s->bitPos = 0;
  s->width = 9;
  s->maxCode = 511;
  s->freeCode = kLzwFirstFree;
  s->clearFlag = false;
  s->started = false;
  s->inputEnded = false;
  s->damaged = false;
  s->oldCode = 0;
  s->finChar = 0;
  s->rleState = 0;
  s->lastByte = 0;
  s->pendingRepeat = 0;
  s->stageStart = s->stageEnd = 0;
  // Every entry reads as a one-byte string until it is made, so that no code
  // of a damaged stream can lead outside the tables.
  std::memset(s->prefix, 0, sizeof s->prefix);
  std::memset(s->suffix, 0, sizeof s->suffix);
  std::fill(s->length, s->length + kLzwCodeLimit, static_cast<uint16_t>(1));
}

size_t DecodeLzwRle(LzwRleDecoder* s, uint8_t* out, size_t capacity, LzwStatus* status) {
  size_t written = 0;
  for (;;) {
    // The run-length stage over what the stage holds.
    while (s->pendingRepeat || s->stageStart < s->stageEnd) {
      if (s->pendingRepeat) {
        if (written == capacity) {
          *status = LZW_OUTPUT_FULL;
          return written;
        }
        const size_t n = std::min<size_t>(s->pendingRepeat, capacity - written);
        std::memset(out + written, s->lastByte, n);
        written += n;
        s->pendingRepeat -= static_cast<uint32_t>(n);
        continue;
      }
      if (s->rleState == 0) {
        const uint8_t* p = s->stage + s->stageStart;
        const size_t avail = s->stageEnd - s->stageStart;
        const void* marker = std::memchr(p, kRunLengthMarker, avail);
        const size_t run = marker ? static_cast<size_t>(static_cast<const uint8_t*>(marker) - p) : avail;
        if (run) {
          if (written == capacity) {
            *status = LZW_OUTPUT_FULL;
            return written;
          }
          const size_t n = std::min(run, capacity - written);
          std::memcpy(out + written, p, n);
          written += n;
          s->stageStart += n;
          s->lastByte = p[n - 1];
          continue;
        }
        s->rleState = 1;
        ++s->stageStart;
      } else {
        const uint8_t count = s->stage[s->stageStart];
        if (count == 0) {
          if (written == capacity) {
            *status = LZW_OUTPUT_FULL;
            return written;
          }
          out[written++] = kRunLengthMarker;  // the remembered byte stays
        } else {
          s->pendingRepeat = count - 1u;
        }
        ++s->stageStart;
        s->rleState = 0;
      }
    }
    if (s->inputEnded || s->damaged) break;
    s->stageStart = s->stageEnd = 0;
    while (s->stageEnd < kLzwStageBytes && DecodeOneCode(s)) {
    }
    if (s->stageEnd == 0 && (s->inputEnded || s->damaged)) break;
  }
  *status = s->damaged ? LZW_DAMAGED : LZW_END;
  return written;
}
