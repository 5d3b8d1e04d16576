import QtQuick
import QtTest
import Zentaloop

// The list of who has completed the onboarding: addresses that hold the list's own separator,
// entries listed twice or left empty by an earlier write, and the introduction done before any
// sign-in passing to the first account.
TestCase {
    id: test

    name: "OnboardingRecord"

    Component {
        id: recordComponent

        OnboardingRecord {}
    }

    function init() {
        Harness.removeStoredValue("onboarding/seenEmails");
    }

    function test_record_data() {
        const comma = "\"ann,bob\"@x.test";
        return [
            { tag: "an address with a comma is one entry", seen: "", email: "",
              act: r => r.markOnboardingSeen(comma), after: "\"ann%2Cbob\"@x.test",
              listed: [comma], unlisted: ["\"ann", "bob\"@x.test"] },
            { tag: "forgetting an address with a comma", seen: "_anon_,\"ann%2Cbob\"@x.test", email: comma,
              act: r => r.forgetOnboardingForCurrentUser(), after: "_anon_", listed: ["_anon_"], unlisted: [comma] },
            { tag: "a percent sign is kept, not read as an escape", seen: "", email: "",
              act: r => r.markOnboardingSeen("ann%2Cbob@x.test"), after: "ann%252Cbob@x.test",
              listed: ["ann%2Cbob@x.test"], unlisted: ["ann,bob@x.test"] },
            { tag: "marking twice keeps one entry", seen: "a@x.test", email: "",
              act: r => ["a@x.test", "_anon_", "a@x.test"].forEach(key => r.markOnboardingSeen(key)),
              after: "a@x.test,_anon_", listed: ["a@x.test", "_anon_"], unlisted: [] },
            { tag: "forgetting drops every copy and the empty pieces", seen: ",a@x.test,,b@x.test,a@x.test,",
              email: "a@x.test", act: r => r.forgetOnboardingForCurrentUser(), after: "b@x.test",
              listed: ["b@x.test"], unlisted: ["a@x.test", ""] },
            { tag: "an empty key is never listed nor stored", seen: "a@x.test", email: "",
              act: r => r.markOnboardingSeen(""), after: "a@x.test", listed: ["a@x.test"], unlisted: [""] },
            { tag: "forgetting on an empty record", seen: "", email: "",
              act: r => r.forgetOnboardingForCurrentUser(), after: "", listed: [], unlisted: ["_anon_"] },
            { tag: "completed while nobody is signed in", seen: "", email: "",
              act: r => r.completedByCurrentUser(), after: "_anon_", listed: ["_anon_"], unlisted: [] },
            { tag: "the anonymous entry passes to the first account", seen: "_anon_,b@x.test", email: "a@x.test",
              act: r => r.handOverAnonymousOnboarding(), after: "b@x.test,a@x.test",
              listed: ["a@x.test"], unlisted: ["_anon_"] },
            { tag: "and to no later one", seen: "b@x.test", email: "a@x.test",
              act: r => r.handOverAnonymousOnboarding(), after: "b@x.test", listed: [], unlisted: ["a@x.test"] }
        ];
    }

    function test_record(data) {
        if (data.seen !== "")
            Harness.setStoredValue("onboarding/seenEmails", data.seen);
        const record = createTemporaryObject(recordComponent, test, { email: data.email });
        verify(record);
        compare(record.seenEmails, data.seen);
        data.act(record);
        compare(record.seenEmails, data.after);
        for (const key of data.listed)
            verify(record.hasSeenOnboarding(key), key + " is listed");
        for (const key of data.unlisted)
            verify(!record.hasSeenOnboarding(key), key + " is not listed");
    }
}
