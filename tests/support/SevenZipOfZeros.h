#pragma once

namespace duopane::test {

// One 7z member of zeros in LZMA2 chunks, each chunk's packed bytes the same (a chunk that resets
// the coder's state and keeps the dictionary unpacks alike wherever it stands): 250 chunks are
// 496 MiB in 90 KiB. The decoder fills as much of the declared dictionary as it unpacks.
// Run as: python3 script archive chunks dictionary-byte (LZMA2's: 16 is 1 MiB, 36 is 1 GiB).
inline constexpr const char* sevenZipOfZeros =
    "import lzma, struct, sys, zlib\n"
    "out, chunks, dict_byte = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])\n"
    "raw = lzma.compress(bytes(0x1F0000), format=lzma.FORMAT_RAW, filters=[{'id': lzma.FILTER_LZMA2, 'preset': 0}])\n"
    "psize = (raw[3] << 8 | raw[4]) + 1\n"
    "assert raw[0] & 0xE0 == 0xE0 and raw[6 + psize] == 0\n"
    "packed = raw[:6 + psize] + (bytes([0xA0 | (raw[0] & 0x1F)]) + raw[1:5] + raw[6:6 + psize]) * (chunks - 1) + b'\\0'\n"
    "def num(n): return b'\\xff' + struct.pack('<Q', n)\n"
    "name = 'zero.bin'.encode('utf-16-le') + b'\\0\\0'\n"
    "header = (b'\\x01\\x04\\x06' + num(0) + b'\\x01\\x09' + num(len(packed)) + b'\\x00'\n"
    "    + b'\\x07\\x0b\\x01\\x00\\x01\\x21\\x21\\x01' + bytes([dict_byte]) + b'\\x0c' + num(0x1F0000 * chunks) + b'\\x00'\n"
    "    + b'\\x08\\x00\\x00' + b'\\x05\\x01\\x11' + num(len(name) + 1) + b'\\x00' + name + b'\\x00\\x00')\n"
    "start = struct.pack('<QQI', len(packed), len(header), zlib.crc32(header))\n"
    "open(out, 'wb').write(b'7z\\xbc\\xaf\\x27\\x1c\\x00\\x04' + struct.pack('<I', zlib.crc32(start)) + start + packed + header)\n";
} // namespace duopane::test
