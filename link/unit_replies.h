#pragma once
// What the unit's application answers to the remote-control queries, read in one place: the
// upload's checks after its blocks and the command line's check both go by these.
#include <string>
#include <string_view>

namespace tvu {

// The value behind `name` in a remote-control reply, without its line end (">0000/SWR=1.01" CR LF
// and "SWR=" give "1.01"); empty when the name is not in it.
std::string ReplyValue(std::string_view reply, std::string_view name);

// The flash checksum in an "FCS" reply: the four characters just behind "Main:". The position
// is counted as the program always counted it: from the start of the reply when "Main" is not
// in it.
std::string UnitChecksumInReply(std::string_view reply);

// Whether the unit's checksum and the block file's are the same four hexadecimal digits (in
// either case): the one rule by which an upload is verified.
bool SameChecksum(std::string_view unit, std::string_view file);

}  // namespace tvu
