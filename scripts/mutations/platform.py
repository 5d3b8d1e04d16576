"""Faults of the private files and mute."""

FAULTS = [
    ("new files follow the user's umask, so the settings and key are readable by others",
     "app/PrivateFiles.cpp",
     r'g_userMask = ::umask\(077\);',
     r'g_userMask = ::umask(022);',
     ["tst_startup", "tst_selftests"]),
    ("the narrowing at start follows the trust folder's links into files not the program's",
     "app/PrivateFiles.cpp",
     r'if \(!entry\.isSymLink\(\)\)\n',
     r'if (entry.exists())\n',
     ["tst_startup"]),
    ("mute shows the button's last click, not the microphone",
     "sip/SipCall.cpp",
     r'if \(m_call->getState\(\) == linphone::Call::State::StreamsRunning\)\n\s*followMicrophone\(\);\n',
     r'',
     ["tst_sip_rig_muteAndVolumeReachTheAudio"]),
]
