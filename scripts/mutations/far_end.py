"""Faults of what the far end of a call meets: a second caller refused during a call, and a mute
that must outlive the re-INVITEs of hold and resume."""

FAULTS = [
    ("a second incoming call refused during a call stays behind as a call object until the sign-out",
     "viewmodels/CallVM.cpp",
     r'(rejected — already in call";\n        call->hangup\(\);\n)        call->deleteLater\(\);\n',
     r'\1',
     ["tst_authvm"]),
    ("the streams a re-INVITE restarts send the microphone again, whatever the user muted",
     "sip/SipCall.cpp",
     r'm_call->setMicrophoneMuted\(m_muted\);',
     r'm_call->setMicrophoneMuted(false);',
     ["tst_sip_rig_holdResumeMuteDtmfTransfer"]),
]
