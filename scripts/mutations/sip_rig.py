"""Faults of the SIP test rig's registrar: how it finds its way back to a far end's connection."""

FAULTS = [
    ("the registrar finds a far end's connection by the peer's address and port alone: a client "
     "connected from the far end's own port takes its calls",
     "tests/siprig/conf/kamailio.cfg.in",
     r'tcp_connection_match=1\n',
     r'',
     ["siprig_shared_far_end_port"]),
    ("in-dialog requests leave from no socket in particular: a BYE to a far end whose port a "
     "client shares goes to that client",
     "tests/siprig/conf/kamailio.cfg.in",
     r'modparam\("rr", "force_send_socket", 1\)\n',
     r'',
     ["siprig_shared_far_end_port"]),
]
