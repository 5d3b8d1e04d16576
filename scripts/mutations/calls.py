"""Faults of how a call judges its far end, says how it ended, and reads its hold state."""

FAULTS = [
    ("a held call whose far end sends no RTCP is never asked whether it is still there",
     "sip/FarEndWatch.cpp",
     r'return silentSec >= askAfterSec \? Verdict::Ask : Verdict::Present;',
     r'return !m_held && silentSec >= askAfterSec ? Verdict::Ask : Verdict::Present;',
     ["tst_sip_rules", "tst_sip_rig_aFarEndWithoutMediaIsAskedAtTheSipLevel"]),
    ("the reports of a stream a re-INVITE replaced still make its silent successor gone",
     "sip/FarEndWatch.cpp",
     r'if \(m_rtcpBase < 0 \|\| rtcp < m_rtcpBase\) \{',
     r'if (m_rtcpBase < 0) {',
     ["tst_sip_rules"]),
    ("a connected call that met a refusal reads as failed when it ends",
     "sip/SipCall.cpp",
     r'if \(!connected\)\n        return NeverConnected;',
     r'if (!connected || sipStatus >= 400)\n        return NeverConnected;',
     ["tst_sip_rules", "tst_sip_rig_endsSayHowThisCallEnded"]),
    ("a resume refused while only the far end holds reads as resumed",
     "sip/HoldTracker.cpp",
     r'return refused \? Outcome::ResumeFailed : Outcome::Resumed;',
     r'return paused ? Outcome::ResumeFailed : Outcome::Resumed;',
     ["tst_sip_rules", "tst_sip_rig_endsSayHowThisCallEnded"]),
]
