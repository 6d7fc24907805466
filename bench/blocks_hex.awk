# An Intel HEX file of exactly `blocks` consecutive 128-byte records from address 0, of random
# bytes (the first byte of each block 0). Usage: awk -v blocks=N -f bench/blocks_hex.awk > f.h86
BEGIN {
  srand(7); upper = -1
  for (r = 0; r < blocks; r++) for (o = 0; o < 128; o += 16) {
    a = r * 128 + o
    if (int(a / 65536) != upper) { upper = int(a / 65536); s = 2 + 4 + int(upper / 256) + upper % 256
      printf(":02000004%04X%02X\r\n", upper, (256 - s % 256) % 256) }
    line = sprintf("10%04X00", a % 65536); s = 16 + int((a % 65536) / 256) + a % 256
    for (i = 0; i < 16; i++) { b = (i == 0 && o == 0) ? 0 : int(rand() * 256); line = line sprintf("%02X", b); s += b }
    printf(":%s%02X\r\n", line, (256 - s % 256) % 256)
  }
  print ":00000001FF\r"
}
