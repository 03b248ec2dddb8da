// The system's converter for the double-byte code pages of RTF text (932,
// 936, 949, 950), which the RTF reader asks for (rtf/codepages.h). Windows:
// MultiByteToWideChar. Linux: iconv of the C library. One object for the
// process, made at first use; thread-safe.
#pragma once
#include "rtf/codepages.h"

namespace platform {

const rtf::MultiByteDecoder& SystemCodePageDecoder();

}  // namespace platform
