"""Faults of how the client tells a slow link from a dead one, and of whom a forked call is for."""

FAULTS = [
    ("a section short by a tiny unlogged first read gives way to a later message of the same size",
     "sip/ReceivedInvites.cpp",
     r'            if \(-from <= kUnloggedRead\)\n                break;\n',
     r'',
     ["tst_sip_rules", "tst_sip_rig_forkedBranchesOfOneCallEachFindTheirAccount"]),
]
