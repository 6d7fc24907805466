#pragma once
// Files made once with minisign 0.11 (`minisign -G -W`, then `minisign -S` and `minisign -S -l`)
// over kImage: a prehashed ("ED") and a legacy ("Ed") signature by the key kPublicKey, and a
// second key that signed nothing here.
namespace tvu::testing {

inline constexpr char kImage[] = "TVUflash test image\n";

inline constexpr char kPublicKey[] =
    "untrusted comment: minisign public key C2DEBAD8273AD05\n"
    "RWQFrXOCrestDAXPdZgegVwTlfbRXgkD8lbrQ4o5LRe1OqHz63R5EciS\n";
inline constexpr char kKeyId[] = "C2DEBAD8273AD05";

inline constexpr char kOtherPublicKey[] =
    "untrusted comment: minisign public key A9D3F87F33832BA2\n"
    "RWSiK4Mzf/jTqVKmph5t+yncRD3hDxskLdosr2SZJlFmssYhceGIicfo\n";

inline constexpr char kPrehashedSignature[] =
    "untrusted comment: signature from minisign secret key\n"
    "RUQFrXOCrestDNmKqDUqTwAqjh6V2ZJOcmFpZcO+xkugkVZ8XZHdvjkRnlw6oLRXlx8uAMvUDHIh6g/wcPxw94NKx7Mcs9yxXwM=\n"
    "trusted comment: release 1.0 test\n"
    "yV094I9MEXPlohSC+16pYiPJ5b52IUueBPPX5jhWKOtAN3niiWcbmucueA5OLwa5XvAJ7QjMtdPPSX57VVkXAA==\n";

inline constexpr char kLegacySignature[] =
    "untrusted comment: signature from minisign secret key\n"
    "RWQFrXOCrestDHTzHpbmP7kJhXx1fDUbN4MI/CSidlVz7LBBzX0Qv65kY42FO0mrnKJ8heu/e+AtBoApChghDg24I8YzrGWM6g4=\n"
    "trusted comment: legacy release\n"
    "4yiKY6h2ctMBk1rjeQXLM1VK6/s+yVIElB7h8jDe+PdOVyfqpNaDk8+HIOFi2UEf+RgrOC6YP4Q/7B88rxHqAQ==\n";

}  // namespace tvu::testing
