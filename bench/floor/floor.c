/* The floor: each task of the six programs done with nothing but what it
 * needs. Raw system calls on "input.txt" and "output.txt", input read in
 * pieces of 128 bytes and output written in pieces of 128 bytes, the same
 * partition sort and sweeps as the interval programs, and nothing else: no
 * frame, no error state, no checks. It answers correctly for well-formed
 * input only. The benchmark runs each program beside it.
 *
 * One source, six tasks, chosen when it is built:
 *   cc -O2 -static -DTASK=TASK_PEAKSPAN -o peakspan-floor floor.c
 */
#include <fcntl.h>
#include <stdint.h>
#include <unistd.h>

#define TASK_PAIRLINE 1
#define TASK_PAIRRING 2
#define TASK_PEAKCOUNT 3
#define TASK_PEAKSPAN 4
#define TASK_RECTREL 5
#define TASK_RECTAREA 6

#ifndef TASK
#error "build with -DTASK=TASK_<program>"
#endif

/* ------------------------------------------------------------------------
 * Input and output in 128-byte pieces.
 * ------------------------------------------------------------------------ */

enum { piece = 128, endOfData = 26 };

static unsigned char inBuffer[piece];
static int inPosition, inEnd, inHandle;
static unsigned char outBuffer[piece];
static int outPosition, outHandle;

static int peekByte(void) {
  if (inPosition >= inEnd) {
    const ssize_t got = read(inHandle, inBuffer, piece);
    inPosition = 0;
    inEnd = got > 0 ? (int)got : 0;
    if (inEnd == 0) return endOfData;
  }
  return inBuffer[inPosition];
}

static void flushOutput(void) {
  if (outPosition > 0) (void)!write(outHandle, outBuffer, (size_t)outPosition);
  outPosition = 0;
}

static void putByte(int byte) {
  outBuffer[outPosition++] = (unsigned char)byte;
  if (outPosition == piece) flushOutput();
}

static void openInput(void) { inHandle = open("input.txt", O_RDONLY); }

static void openOutput(void) {
  close(inHandle);
  outHandle = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

static void closeOutput(void) {
  flushOutput();
  close(outHandle);
}

/* Past the rest of the line: up to and including a 13 and a 10 behind it. */
static void skipLine(void) {
  for (;;) {
    const int byte = peekByte();
    if (byte == endOfData) return;
    ++inPosition;
    if (byte == 13) {
      if (peekByte() == 10) ++inPosition;
      return;
    }
  }
}

/* Skips blanks and control bytes; leaves the first byte of a token. */
static int skipBlanks(void) {
  int byte = peekByte();
  while (byte <= ' ' && byte != endOfData) {
    ++inPosition;
    byte = peekByte();
  }
  return byte;
}

static void putDecimal(int32_t value) {
  char digits[11];
  int count = 0;
  uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
  if (value < 0) putByte('-');
  do {
    digits[count++] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) putByte(digits[--count]);
}

static void putLineEnd(void) {
  putByte(13);
  putByte(10);
}

#if TASK == TASK_PAIRLINE || TASK == TASK_PAIRRING
/* ------------------------------------------------------------------------
 * Letter pairs.
 * ------------------------------------------------------------------------ */

static unsigned char line[256]; /* 1-based, line[0] unused */
static int length;

static void readLine(void) {
  length = 0;
  while (length < 255) {
    const int byte = peekByte();
    if (byte == 13 || byte == endOfData) break;
    ++inPosition;
    line[++length] = (unsigned char)byte;
  }
}

static int countPairs(void) {
  int count = 0;
  int position = 1;
  while (position < length) {
    if (line[position + 1] != line[position]) {
      ++count;
      position += 2;
    } else {
      ++position;
    }
  }
  return count;
}

#if TASK == TASK_PAIRRING
static int findPair(unsigned char letter) {
  for (int k = 1; k < length; ++k) {
    if (line[k] == letter && line[k + 1] == letter) return k;
  }
  return 0;
}

/* Cuts the ring after the first letter of the like pair at `cut`. */
static void rotate(int cut) {
  unsigned char rotated[256];
  int count = 0;
  for (int k = cut + 1; k <= length; ++k) rotated[++count] = line[k];
  for (int k = 1; k <= cut; ++k) rotated[++count] = line[k];
  for (int k = 1; k <= length; ++k) line[k] = rotated[k];
}
#endif

int main(void) {
  openInput();
  readLine();
  skipLine();
  int count = 0;
#if TASK == TASK_PAIRRING
  if (length > 0 && line[length] != line[1]) {
    int cut = findPair('P');
    if (cut == 0) cut = findPair('T');
    if (cut != 0) {
      rotate(cut);
    } else {
      count = length / 2;
    }
  }
#endif
  if (count == 0) count = countPairs();
  openOutput();
  putDecimal(count);
  putLineEnd();
  closeOutput();
  _exit(0);
}

#elif TASK == TASK_PEAKCOUNT || TASK == TASK_PEAKSPAN
/* ------------------------------------------------------------------------
 * Interval peaks.
 * ------------------------------------------------------------------------ */

enum { maxIntervals = 10000, endMarker = 32767 };

static int16_t starts[maxIntervals + 2];
static int16_t ends[maxIntervals + 2];
static int n;

/* A decimal integer token with an optional sign; the low 16 bits. */
static int16_t readTime(void) {
  int byte = skipBlanks();
  int minus = 0;
  uint32_t value = 0;
  if (byte == '-' || byte == '+') {
    minus = byte == '-';
    ++inPosition;
    byte = peekByte();
  }
  while (byte > ' ') {
    value = value * 10 + (uint32_t)(byte - '0');
    ++inPosition;
    byte = peekByte();
  }
  return (int16_t)(minus ? 0u - value : value);
}

/* The partition sort around the middle entry, recursing on both sides. */
static void sortRange(int16_t* a, int lo, int hi) {
  int i = lo;
  int j = hi;
  const int16_t pivot = a[(lo + hi) / 2];
  do {
    while (a[i] < pivot) ++i;
    while (pivot < a[j]) --j;
    if (i <= j) {
      const int16_t exchange = a[i];
      a[i] = a[j];
      a[j] = exchange;
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) sortRange(a, lo, j);
  if (i < hi) sortRange(a, i, hi);
}

#if TASK == TASK_PEAKSPAN
static void putFourDigitTime(int16_t value) {
  char text[8];
  int count = 0;
  uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
  do {
    text[count++] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) text[count++] = '-';
  for (int k = count; k < 4; ++k) putByte('0');
  while (count > 0) putByte(text[--count]);
}
#endif

int main(void) {
  openInput();
  n = readTime();
  skipLine();
  for (int k = 1; k <= n; ++k) {
    starts[k] = readTime();
    ends[k] = readTime();
    skipLine();
  }
  if (n >= 2) {
    sortRange(starts, 1, n);
    sortRange(ends, 1, n);
  }
  ++n;
  starts[n] = endMarker;
  ends[n] = endMarker;

  int peak = 0;
  int open = 0;
  int i = 1;
  int j = 1;
  while (i < n && j < n) {
    while (i < n && starts[i] <= ends[j]) ++open, ++i;
    if (open > peak) peak = open;
    while (j < n && ends[j] < starts[i]) --open, ++j;
  }

  openOutput();
  putDecimal(peak);
  putLineEnd();
#if TASK == TASK_PEAKSPAN
  starts[0] = -32768;
  open = 0;
  i = 1;
  j = 1;
  while (i < n && j < n) {
    while (i < n && starts[i] <= ends[j]) ++open, ++i;
    if (open == peak) {
      putFourDigitTime(starts[i - 1]);
      putByte(' ');
      putFourDigitTime(ends[j]);
      putLineEnd();
    }
    while (j < n && ends[j] < starts[i]) --open, ++j;
  }
#endif
  closeOutput();
  _exit(0);
}

#elif TASK == TASK_RECTREL || TASK == TASK_RECTAREA
/* ------------------------------------------------------------------------
 * Rectangle pairs, in binary floating point: for the inputs of the
 * benchmark it gives the programs' answers.
 * ------------------------------------------------------------------------ */

struct Rect {
  double x1, y1, x2, y2;
};

/* A decimal real: sign, digits, an optional fraction and exponent. */
static double readCoordinate(void) {
  int byte = skipBlanks();
  int minus = 0;
  uint64_t digits = 0;
  int scale = 0;
  if (byte == '-' || byte == '+') {
    minus = byte == '-';
    ++inPosition;
    byte = peekByte();
  }
  for (; byte >= '0' && byte <= '9'; ++inPosition, byte = peekByte()) {
    digits = digits * 10 + (uint64_t)(byte - '0');
  }
  if (byte == '.') {
    for (++inPosition, byte = peekByte(); byte >= '0' && byte <= '9';
         ++inPosition, byte = peekByte()) {
      digits = digits * 10 + (uint64_t)(byte - '0');
      --scale;
    }
  }
  if (byte == 'e' || byte == 'E') {
    int exponentMinus = 0;
    int exponent = 0;
    ++inPosition;
    byte = peekByte();
    if (byte == '-' || byte == '+') {
      exponentMinus = byte == '-';
      ++inPosition;
      byte = peekByte();
    }
    for (; byte >= '0' && byte <= '9'; ++inPosition, byte = peekByte()) {
      exponent = exponent * 10 + (byte - '0');
    }
    scale += exponentMinus ? -exponent : exponent;
  }
  double value = (double)digits;
  for (; scale > 0; --scale) value *= 10;
  for (; scale < 0; ++scale) value /= 10;
  return minus ? -value : value;
}

static void readRect(struct Rect* rect) {
  rect->x1 = readCoordinate();
  rect->y1 = readCoordinate();
  rect->x2 = readCoordinate();
  rect->y2 = readCoordinate();
  skipLine();
  if (rect->x1 > rect->x2) {
    const double swap = rect->x1;
    rect->x1 = rect->x2;
    rect->x2 = swap;
  }
  if (rect->y1 > rect->y2) {
    const double swap = rect->y1;
    rect->y1 = rect->y2;
    rect->y2 = swap;
  }
}

static void putText(const char* text) {
  for (; *text != '\0'; ++text) putByte((unsigned char)*text);
}

int main(void) {
  struct Rect a, b;
  openInput();
  readRect(&a);
  readRect(&b);
  openOutput();
#if TASK == TASK_RECTREL
  const int xApart = a.x1 > b.x2 || a.x2 < b.x1;
  const int yApart = a.y1 > b.y2 || a.y2 < b.y1;
  const int aInB = a.x1 >= b.x1 && a.x2 <= b.x2 && a.y1 >= b.y1 && a.y2 <= b.y2;
  const int bInA = b.x1 >= a.x1 && b.x2 <= a.x2 && b.y1 >= a.y1 && b.y2 <= a.y2;
  if (aInB || bInA) {
    putText(
        "\x9A"
        "KS TEISE SEES");
  } else if (xApart || yApart) {
    putText(
        "\x9A"
        "HISOSATA");
  } else {
    putText("L\xE5IKUVAD");
  }
#else
  const double left = a.x1 > b.x1 ? a.x1 : b.x1;
  const double right = a.x2 > b.x2 ? b.x2 : a.x2;
  const double bottom = a.y1 > b.y1 ? a.y1 : b.y1;
  const double top = a.y2 > b.y2 ? b.y2 : a.y2;
  if (left > right || bottom > top) {
    putText("0.00");
  } else {
    /* Two decimals, rounded half away from zero. */
    const double area = (right - left) * (top - bottom);
    const uint64_t hundredths = (uint64_t)(area * 100 + 0.5);
    putDecimal((int32_t)(hundredths / 100));
    putByte('.');
    putByte((int)('0' + hundredths / 10 % 10));
    putByte((int)('0' + hundredths % 10));
  }
#endif
  putLineEnd();
  closeOutput();
  _exit(0);
}
#endif
