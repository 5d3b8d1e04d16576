"""Faults of the quiet registered stack: turned by its sockets and a slow tick."""

FAULTS = [
    ("a message for the quiet stack waits for its next tick",
     "sip/SipEndpoint.cpp",
     r"(m_stirred\.setRemainingTime\(kQuietAfterMs\);\n)    iterate\(\);\n",
     r"\1",
     ["tst_sip_rig_aQuietStackStillRingsAtOnce"]),
    ("the stack's connections are left unwatched",
     "sip/StackSockets.cpp",
     r"== SOCK_STREAM\)",
     r"== SOCK_DGRAM)",
     ["tst_sip_rig_aQuietStackStillRingsAtOnce"]),
    ("a registered stack with nothing under way is still turned ten times a second",
     "sip/SipEndpoint.cpp",
     r"\|\| !m_stirred\.hasExpired\(\)",
     r"|| m_stirred.hasExpired()",
     ["tst_sip_rig_aQuietStackStillRingsAtOnce"]),
    ("the quiet tick outlasts a short registration",
     "sip/SipEndpoint.cpp",
     r"constexpr int kQuietIterateMs = 1000;",
     r"constexpr int kQuietIterateMs = 30000;",
     ["tst_sip_rig_aQuietStackStillRingsAtOnce"]),
]
