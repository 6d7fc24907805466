# Record lines as two stations write them: `units` units over 16 ports on two hosts, a unit every
# few seconds, about one in twelve failing, each with its own serial number and one in a hundred
# flashed again; the fields and sizes of today's records (about 650 bytes a line).
# Usage: awk -v units=1000000 -f bench/report_records.awk > records.jsonl
function two(n) { return sprintf("%02d", n) }
function stamp(t,    d, h, m, s) {
  d = int(t / 86400); t -= d * 86400; h = int(t / 3600); m = int(t % 3600 / 60); s = t % 60
  # 2026-12-01 plus d days, kept within the month's calendar by a 28-day cycle of months
  return sprintf("2027-%02d-%02dT%02d:%02d:%02d+01:00", int(d / 28) % 12 + 1, d % 28 + 1, h, m, s)
}
BEGIN {
  srand(33)
  split("success success success success success success success success success success success timeout port-lost verify-failed", results, " ")
  t = 8 * 3600
  for (i = 0; i < units; i++) {
    t += 1 + int(rand() * 4)
    host = i % 2 ? "rack" : "bench"
    port = (i % 2 ? "ttyUSB" : "COM") (int(rand() * 8) + 3)
    result = results[int(rand() * 14) + 1]
    v = int(rand() * 3)
    serial = rand() < 0.01 && i > 1000 ? "SN" sprintf("%08d", i - 1 - int(rand() * 1000)) : "SN" sprintf("%08d", i)
    ok = result == "success"
    resends = rand() < 0.05 ? int(rand() * 300) : 0
    secs = 95 + int(rand() * 300) / 10
    msg = ok ? "Software Upload complete; the unit's flash checksum matches the file" : "Upload ended at block " int(rand() * 2112) ": the unit did not answer"
    printf("{\"program\":\"tvuflash 3.0\",\"host\":\"%s\",\"port\":\"%s\",\"device\":\"/dev/%s\",\"baud\":57600,\"kind\":\"main\",", host, port, port)
    printf("\"input\":\"/srv/firmware/modem-3.%d.h86\",\"input_sha256\":\"%064d\",\"blocks\":2112,\"file_checksum\":\"0E00\",", v, v + 1)
    printf("\"unit_checksum\":%s,\"unit_version\":null,\"verified\":%s,\"result\":\"%s\",\"message\":\"%s\",", ok ? "\"0E00\"" : "null", ok ? "true" : "false", result, msg)
    printf("\"resends\":%d,\"erase_errors\":0,\"unit_serial\":\"%s\",\"started\":\"%s\",\"ended\":\"%s\",\"seconds\":%.1f}\n", resends, serial, stamp(t), stamp(t + int(secs)), secs)
  }
}
