"""Faults of a newcomer's first commands: the package set-up beside another package manager, the
run command's own checks before it builds, a self-test's password read before the SIP stack, and
the program's refusal of a stray argument."""

FAULTS = [
    ("the set-up gives up at once while another package manager holds apt's lock",
     "scripts/setup.sh",
     r"! grep -q 'Could not get lock' \"\$errors\"",
     r"true",
     ["script_commands"]),
    ("the mutation check copies and builds the tree before finding no fault of the number asked for",
     "scripts/mutation-check.py",
     r"if unknown:",
     r"if False:",
     ["script_commands"]),
    ("the sip-test's password given as \"-\" is not read before the SIP stack starts",
     "selftest/SipTest.cpp",
     r'const std::optional<QString> pass = ztl::OptionValues::secret\(parser, QStringLiteral\("sip-pass"\)\);\n    \*password = pass\.value_or\(QString\(\)\);\n    return pass\.has_value\(\);',
     r'*password = parser.value(QStringLiteral("sip-pass"));\n    return true;',
     ["tst_startup"]),
    ("a stray argument is passed over",
     "app/CommandLine.cpp",
     r'if \(parsed && m_error\.isEmpty\(\) && !m_parser\.positionalArguments\(\)\.isEmpty\(\)\)',
     r'if (false)',
     ["tst_commandline", "tst_startup", "run_command"]),
    ("the SIP stack's warnings of an ordinary run fill the terminal",
     "sip/SipLogFilter.h",
     r'int console = kSilent;',
     r'int console = 2;',
     ["tst_startup", "tst_sip_rules"]),
]
