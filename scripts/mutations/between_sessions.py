"""Faults of what is asked between two sessions: each sign-in, sign-up and password reset has a network state of its own, kept across its steps."""

FAULTS = [
    ("a sign-up or a password reset goes out in the network state of whatever was asked before it",
     "api/ZtlApiClient.cpp",
     r'm_network->of\(flow, opensFlow\(path\)\)',
     r'm_network->of(flow, false)',
     ["qml_loginpage"]),
    ("a password reset's first request goes out in the network state of the flow before it",
     "api/ZtlApiClient.cpp",
     r'    "getResetPassword\.php",\n',
     r'',
     ["qml_loginpage"]),
    ("the sign-up's code request starts a network state of its own, losing the sign-up's",
     "api/ZtlApiClient.cpp",
     r'    "simple_register\.php",\n',
     r'    "simple_register.php",\n    "codevalidation.php",\n',
     ["qml_loginpage"]),
    ("the password reset's later steps each start a network state of their own",
     "api/ZtlApiClient.cpp",
     r'    "getResetPassword\.php",\n',
     r'    "getResetPassword.php",\n    "setResetPassword.php",\n    "checkAuthentication.php",\n',
     ["qml_loginpage"]),
]
