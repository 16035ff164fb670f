// Defaults of the font interface: one byte per code, no vertical metrics.
#include "pdf/pdf_font.h"

int pdf_font::CountChar(const char* str, int len) const {
  (void)str;
  return len > 0 ? len : 0;
}

uint32_t pdf_font::GetNextChar(const char* str, int len, int& offset) const {
  if (!str || offset < 0 || offset >= len) {
    offset = len;
    return 0;
  }
  return (uint8_t)str[offset++];
}

int pdf_font::GetCharSize(uint32_t code) const {
  (void)code;
  return 1;
}

vx_wstring pdf_font::UnicodeFromCharCode(uint32_t code) const {
  (void)code;
  return vx_wstring();
}

void pdf_font::GetVertOrigin(uint16_t cid, short& vx, short& vy) const {
  (void)cid;
  vx = 500;
  vy = 880;
}

short pdf_font::GetVertWidth(uint16_t cid) const {
  (void)cid;
  return -1000;
}
