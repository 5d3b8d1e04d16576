<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AlertDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AirtimePage</name>
    <message>
        <source>Top-up type</source>
        <translation>Type de recharge</translation>
    </message>
    <message>
        <source>Mobile Recharge</source>
        <translation>Recharge mobile</translation>
    </message>
    <message>
        <source>Mobile Data</source>
        <translation>Data mobile</translation>
    </message>
    <message>
        <source>Send mobile data to any prepaid phone worldwide.</source>
        <translation>Envoyez de la data mobile à n’importe quel téléphone prépayé dans le monde.</translation>
    </message>
    <message>
        <source>Send a mobile recharge to any prepaid phone worldwide.</source>
        <translation>Envoyez une recharge mobile vers n’importe quel téléphone prépayé dans le monde.</translation>
    </message>
    <message>
        <source>Recipient</source>
        <translation>Destinataire</translation>
    </message>
    <message>
        <source>+225 07 12 34 56 78</source>
        <translation>+225 07 12 34 56 78</translation>
    </message>
    <message>
        <source>Look up</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Look up is held for this number: its last top-up may have gone through. Check History, then choose Send another.</source>
        <translation>La recherche est bloquée pour ce numéro : sa dernière recharge a peut-être été effectuée. Consultez l’historique, puis choisissez « Envoyer une autre recharge ».</translation>
    </message>
    <message>
        <source>Choose an amount</source>
        <translation>Choisissez un montant</translation>
    </message>
    <message>
        <source>Charged from your Zentaloop balance (%1).</source>
        <translation>Débité de votre solde Zentaloop (%1).</translation>
    </message>
    <message>
        <source>Choose a mobile data plan</source>
        <translation>Choisir un forfait data mobile</translation>
    </message>
    <message>
        <source>Confirm the recharge</source>
        <translation>Confirmer la recharge</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Numéro</translation>
    </message>
    <message>
        <source>Carrier</source>
        <translation>Opérateur</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Pays</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Livré</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Envoi en cours…</translation>
    </message>
    <message>
        <source>Confirm &amp; send</source>
        <translation>Confirmer et envoyer</translation>
    </message>
    <message>
        <source>Recharge sent</source>
        <translation>Recharge envoyée</translation>
    </message>
    <message>
        <source>%1 %2 delivered to %3</source>
        <translation>%1 %2 livré à %3</translation>
    </message>
    <message>
        <source>PIN code: %1</source>
        <translation>Code PIN : %1</translation>
    </message>
    <message>
        <source>Send another</source>
        <translation>Envoyer une autre recharge</translation>
    </message>
    <message>
        <source>Send again?</source>
        <translation>Envoyer à nouveau ?</translation>
    </message>
</context>
<context>
    <name>BuyCreditPage</name>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Buy credit</source>
        <translation>Acheter du crédit</translation>
    </message>
    <message>
        <source>Payment received</source>
        <translation>Paiement reçu</translation>
    </message>
    <message>
        <source>Continue in your browser</source>
        <translation>Continuer dans votre navigateur</translation>
    </message>
    <message>
        <source>Open this address in a browser</source>
        <translation>Ouvrez cette adresse dans un navigateur</translation>
    </message>
    <message>
        <source>Preparing your secure payment link…</source>
        <translation>Préparation de votre lien de paiement sécurisé…</translation>
    </message>
    <message>
        <source>Your Zentaloop balance has been topped up. You can now place calls or send a top-up.</source>
        <translation>Votre solde Zentaloop a été rechargé. Vous pouvez maintenant passer des appels ou envoyer une recharge.</translation>
    </message>
    <message>
        <source>We opened a secure payment page in your default browser. Complete your top-up there — your balance will update here automatically the moment payment confirms.</source>
        <translation>Nous avons ouvert une page de paiement sécurisée dans votre navigateur par défaut. Finalisez votre recharge — votre solde se mettra à jour ici automatiquement dès la confirmation du paiement.</translation>
    </message>
    <message>
        <source>Current balance</source>
        <translation>Solde actuel</translation>
    </message>
    <message>
        <source>Payment is handled securely by Zentaloop.</source>
        <translation>Le paiement est traité de manière sécurisée par Zentaloop.</translation>
    </message>
    <message>
        <source>Opening…</source>
        <translation>Ouverture…</translation>
    </message>
    <message>
        <source>Top up again</source>
        <translation>Recharger à nouveau</translation>
    </message>
    <message>
        <source>Reopen payment page</source>
        <translation>Rouvrir la page de paiement</translation>
    </message>
    <message>
        <source>Open payment page</source>
        <translation>Ouvrir la page de paiement</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Trouble paying? Visit Zentaloop online</source>
        <translation>Problème de paiement ? Visitez Zentaloop en ligne</translation>
    </message>
    <message>
        <source>No web browser could be opened. Copy this address into your browser to continue:</source>
        <translation>Aucun navigateur web n’a pu être ouvert. Copiez cette adresse dans votre navigateur pour continuer :</translation>
    </message>
    <message>
        <source>Copied!</source>
        <translation>Copié !</translation>
    </message>
    <message>
        <source>Copy address</source>
        <translation>Copier l’adresse</translation>
    </message>
</context>
<context>
    <name>CallPage</name>
    <message>
        <source>Call ended</source>
        <translation>Appel terminé</translation>
    </message>
    <message>
        <source>Calling…</source>
        <translation>Appel en cours…</translation>
    </message>
    <message>
        <source>Incoming call</source>
        <translation>Appel entrant</translation>
    </message>
    <message>
        <source>Ringing…</source>
        <translation>Sonnerie…</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Connexion…</translation>
    </message>
    <message>
        <source>In call</source>
        <translation>En communication</translation>
    </message>
    <message>
        <source>On hold</source>
        <translation>Appel en attente</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Déconnecté</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Muet</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Réactiver</translation>
    </message>
    <message>
        <source>Hold</source>
        <translation>En attente</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>Keypad</source>
        <translation>Clavier</translation>
    </message>
    <message>
        <source>Hide keypad</source>
        <translation>Masquer le clavier</translation>
    </message>
    <message>
        <source>Stats</source>
        <translation>Stats</translation>
    </message>
    <message>
        <source>Hide stats</source>
        <translation>Masquer les stats</translation>
    </message>
    <message>
        <source>Volume %1%</source>
        <translation>Volume %1 %</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Volume down</source>
        <translation>Baisser le volume</translation>
    </message>
    <message>
        <source>Volume up</source>
        <translation>Monter le volume</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualité</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>Jitter</source>
        <translation>Gigue</translation>
    </message>
    <message>
        <source>Round-trip</source>
        <translation>Aller-retour</translation>
    </message>
    <message>
        <source>Packet loss</source>
        <translation>Perte de paquets</translation>
    </message>
    <message>
        <source>No figures yet</source>
        <translation>Pas encore de mesures</translation>
    </message>
    <message>
        <source>Quality %1 of 5</source>
        <translation>Qualité %1 sur 5</translation>
    </message>
    <message>
        <source>Hang up</source>
        <translation>Raccrocher</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>Refuser</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Accepter</translation>
    </message>
    <message>
        <source>No sound from the other side for %1 s. The call will end at %2 s.</source>
        <translation>Aucun son de votre correspondant depuis %1 s. L’appel sera coupé à %2 s.</translation>
    </message>
    <message>
        <source>Checking the connection…</source>
        <translation>Vérification de la connexion…</translation>
    </message>
    <message>
        <source>The call could not be put on hold.</source>
        <translation>L’appel n’a pas pu être mis en attente.</translation>
    </message>
    <message>
        <source>The call could not be resumed.</source>
        <translation>L’appel n’a pas pu être repris.</translation>
    </message>
</context>
<context>
    <name>ConfirmDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
</context>
<context>
    <name>ContactActionsPopup</name>
    <message>
        <source>Call</source>
        <translation>Appeler</translation>
    </message>
    <message>
        <source>SMS</source>
        <translation>SMS</translation>
    </message>
    <message>
        <source>Recharge</source>
        <translation>Recharge</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Internet</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>ContactFormDialog</name>
    <message>
        <source>New contact</source>
        <translation>Nouveau contact</translation>
    </message>
    <message>
        <source>Edit contact</source>
        <translation>Modifier le contact</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Full name</source>
        <translation>Nom complet</translation>
    </message>
    <message>
        <source>Phone number(s)</source>
        <translation>Numéro(s) de téléphone</translation>
    </message>
    <message>
        <source>+33 6 12 34 56 78</source>
        <translation>+33 6 12 34 56 78</translation>
    </message>
    <message>
        <source>Additional number</source>
        <translation>Numéro supplémentaire</translation>
    </message>
    <message>
        <source>Phone number %1</source>
        <translation>Numéro de téléphone %1</translation>
    </message>
    <message>
        <source>Remove phone number %1</source>
        <translation>Supprimer le numéro de téléphone %1</translation>
    </message>
    <message>
        <source>+ Add another number</source>
        <translation>+ Ajouter un autre numéro</translation>
    </message>
    <message>
        <source>Email (optional)</source>
        <translation>E-mail (facultatif)</translation>
    </message>
    <message>
        <source>name@example.com</source>
        <translation>nom@exemple.fr</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Couldn&apos;t save this contact.</source>
        <translation>Impossible d’enregistrer ce contact.</translation>
    </message>
</context>
<context>
    <name>ContactsPage</name>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Contacts</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Rafraîchir</translation>
    </message>
    <message>
        <source>Import vCard…</source>
        <translation>Importer une vCard…</translation>
    </message>
    <message>
        <source>Add contact</source>
        <translation>Ajouter un contact</translation>
    </message>
    <message>
        <source>Search by name, phone or email</source>
        <translation>Rechercher par nom, téléphone ou email</translation>
    </message>
    <message>
        <source>Search contacts</source>
        <translation>Rechercher un contact</translation>
    </message>
    <message>
        <source>Connect your Mac contacts</source>
        <translation>Connecter vos contacts Mac</translation>
    </message>
    <message>
        <source>Zentaloop can read your address book to speed up dialling. Your contacts stay on your machine.</source>
        <translation>Zentaloop peut lire votre carnet d’adresses pour accélérer la composition. Vos contacts restent sur votre machine.</translation>
    </message>
    <message>
        <source>Requesting…</source>
        <translation>Demande en cours…</translation>
    </message>
    <message>
        <source>Allow access</source>
        <translation>Autoriser l’accès</translation>
    </message>
    <message>
        <source>Contacts access was denied</source>
        <translation>L’accès aux contacts a été refusé</translation>
    </message>
    <message>
        <source>macOS only shows an app in System Settings → Privacy &amp; Security → Contacts after that app has prompted you at least once. If you clicked &quot;Don&apos;t Allow&quot; before, run this command in Terminal to reset the prompt, then click &quot;Allow access&quot; again:</source>
        <translation>macOS n’affiche une application dans Réglages Système → Confidentialité et sécurité → Contacts qu’après que cette application vous a sollicité au moins une fois. Si vous avez cliqué sur « Ne pas autoriser » auparavant, lancez cette commande dans le Terminal pour réinitialiser la demande, puis cliquez à nouveau sur « Autoriser l’accès » :</translation>
    </message>
    <message>
        <source>Copied!</source>
        <translation>Copié !</translation>
    </message>
    <message>
        <source>Copy command</source>
        <translation>Copier la commande</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Or import a vCard with the button above as a fallback.</source>
        <translation>Ou importez une vCard avec le bouton ci-dessus comme solution de secours.</translation>
    </message>
    <message>
        <source>Import a vCard file to add contacts</source>
        <translation>Importez un fichier vCard pour ajouter des contacts</translation>
    </message>
    <message>
        <source>No contacts yet</source>
        <translation>Aucun contact pour le moment</translation>
    </message>
    <message>
        <source>Import contacts from vCard</source>
        <translation>Importer des contacts depuis une vCard</translation>
    </message>
    <message>
        <source>vCard files (*.vcf *.vcard)</source>
        <translation>Fichiers vCard (*.vcf *.vcard)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Delete contact?</source>
        <translation>Supprimer le contact ?</translation>
    </message>
    <message>
        <source>Remove “%1” from your local contacts? This can&apos;t be undone.</source>
        <translation>Supprimer « %1 » de vos contacts locaux ? Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Replace your contacts?</source>
        <translation>Remplacer vos contacts ?</translation>
    </message>
    <message>
        <source>The contacts of the chosen file replace every contact of your local address book, those you added by hand included. This can&apos;t be undone.</source>
        <translation>Les contacts du fichier choisi remplacent tous les contacts de votre carnet d’adresses local, y compris ceux ajoutés à la main. Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>DialerPage</name>
    <message>
        <source>Enter a number</source>
        <translation>Saisissez un numéro</translation>
    </message>
    <message>
        <source>Number to call</source>
        <translation>Numéro à appeler</translation>
    </message>
    <message>
        <source>Backspace</source>
        <translation>Retour arrière</translation>
    </message>
    <message>
        <source>Long-press to clear</source>
        <translation>Appui long pour tout effacer</translation>
    </message>
    <message>
        <source>Call 2 hours %1</source>
        <translation>Appel 2 heures %1</translation>
    </message>
    <message>
        <source>Std %1</source>
        <translation>Std %1</translation>
    </message>
    <message>
        <source>Call %1</source>
        <translation>Appeler %1</translation>
    </message>
    <message>
        <source>SMS %1</source>
        <translation>SMS %1</translation>
    </message>
    <message>
        <source>Call</source>
        <translation>Appeler</translation>
    </message>
</context>
<context>
    <name>HistoryPage</name>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Rafraîchir</translation>
    </message>
    <message>
        <source>Calls</source>
        <translation>Appels</translation>
    </message>
    <message>
        <source>Mobile Recharge</source>
        <translation>Recharge mobile</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Aujourd’hui</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Hier</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Manqué</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Livré</translation>
    </message>
    <message>
        <source>No calls yet</source>
        <translation>Aucun appel pour le moment</translation>
    </message>
    <message>
        <source>No mobile recharges yet</source>
        <translation>Aucune recharge mobile pour l’instant</translation>
    </message>
    <message>
        <source>History type</source>
        <translation>Type d’historique</translation>
    </message>
</context>
<context>
    <name>LoginPage</name>
    <message>
        <source>Welcome back</source>
        <translation>Bon retour parmi nous</translation>
    </message>
    <message>
        <source>Sign in to start calling</source>
        <translation>Connectez-vous pour commencer à appeler</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>you@example.com</source>
        <translation>vous@exemple.fr</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>••••••••</source>
        <translation>••••••••</translation>
    </message>
    <message>
        <source>Signing in…</source>
        <translation>Connexion en cours…</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Forgot your password?</source>
        <translation>Mot de passe oublié ?</translation>
    </message>
    <message>
        <source>New here?</source>
        <translation>Nouveau ici ?</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Créer un compte</translation>
    </message>
    <message>
        <source>Reset your password</source>
        <translation>Réinitialiser votre mot de passe</translation>
    </message>
    <message>
        <source>Step %1 of 3</source>
        <translation>Étape %1 sur 3</translation>
    </message>
    <message>
        <source>Enter your account email and we&apos;ll show you how to receive the verification code.</source>
        <translation>Saisissez l’email de votre compte et nous vous indiquerons comment recevoir le code de vérification.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Envoi en cours…</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Where should we send the verification code?</source>
        <translation>Où devons-nous envoyer le code de vérification ?</translation>
    </message>
    <message>
        <source>Email — %1</source>
        <translation>Email — %1</translation>
    </message>
    <message>
        <source>SMS — %1</source>
        <translation>SMS — %1</translation>
    </message>
    <message>
        <source>Enter the verification code we just sent you.</source>
        <translation>Saisissez le code de vérification que nous venons de vous envoyer.</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Code de vérification</translation>
    </message>
    <message>
        <source>Verifying…</source>
        <translation>Vérification…</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Vérifier</translation>
    </message>
</context>
<context>
    <name>LoyaltyPage</name>
    <message>
        <source>‹ Back</source>
        <translation>‹ Retour</translation>
    </message>
    <message>
        <source>Loyalty &amp; referral</source>
        <translation>Fidélité et parrainage</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Expire le %1</translation>
    </message>
    <message>
        <source>No loyalty activity yet</source>
        <translation>Aucune activité de fidélité pour le moment</translation>
    </message>
    <message>
        <source>Got a referral from a friend?</source>
        <translation>Vous avez été parrainé par un ami ?</translation>
    </message>
    <message>
        <source>Enter the email address of the person who invited you. They&apos;ll earn points when you start using the app.</source>
        <translation>Saisissez l’adresse email de la personne qui vous a invité. Elle gagnera des points lorsque vous commencerez à utiliser l’application.</translation>
    </message>
    <message>
        <source>friend@example.com</source>
        <translation>ami@exemple.fr</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Submitting…</source>
        <translation>Envoi en cours…</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Zentaloop</source>
        <translation>Zentaloop</translation>
    </message>
    <message>
        <source>Call</source>
        <translation>Appel</translation>
    </message>
    <message>
        <source>Call to %1</source>
        <translation>Appel vers %1</translation>
    </message>
    <message>
        <source>Your settings are not saved</source>
        <translation>Vos réglages ne sont pas enregistrés</translation>
    </message>
    <message>
        <source>The file that keeps your settings is damaged, so nothing you change is saved, your sign-in included. To start afresh, close Zentaloop and move this file elsewhere: %1</source>
        <translation>Le fichier qui garde vos réglages est endommagé : rien de ce que vous changez n’est enregistré, pas même votre connexion. Pour repartir de zéro, fermez Zentaloop et déplacez ce fichier ailleurs : %1</translation>
    </message>
</context>
<context>
    <name>OfflineBanner</name>
    <message>
        <source>No internet connection</source>
        <translation>Pas de connexion Internet</translation>
    </message>
    <message>
        <source>Calls and SMS are unavailable until connectivity is back.</source>
        <translation>Les appels et SMS sont indisponibles tant que la connexion n’est pas rétablie.</translation>
    </message>
</context>
<context>
    <name>OnboardingPage</name>
    <message>
        <source>Welcome to Zentaloop</source>
        <translation>Bienvenue sur Zentaloop</translation>
    </message>
    <message>
        <source>Crystal-clear international calls and messaging from your desktop — at the lowest rates worldwide.</source>
        <translation>Des appels et messages internationaux d’une clarté limpide depuis votre ordinateur — aux tarifs les plus bas au monde.</translation>
    </message>
    <message>
        <source>Call anywhere</source>
        <translation>Appelez partout</translation>
    </message>
    <message>
        <source>Dial any number in 200+ countries. No hidden fees, no contracts — just per-minute pricing you can see before you call.</source>
        <translation>Composez n’importe quel numéro dans plus de 200 pays. Pas de frais cachés, pas d’engagement — juste un tarif à la minute que vous voyez avant d’appeler.</translation>
    </message>
    <message>
        <source>Send mobile recharge &amp; data</source>
        <translation>Envoyez recharges &amp; data</translation>
    </message>
    <message>
        <source>Top up any prepaid phone abroad, or send mobile data when your loved ones need it most. Instant delivery to most operators.</source>
        <translation>Rechargez n’importe quel téléphone prépayé à l’étranger, ou envoyez de la data mobile quand vos proches en ont besoin. Livraison instantanée chez la plupart des opérateurs.</translation>
    </message>
    <message>
        <source>Ready to go</source>
        <translation>Prêt à démarrer</translation>
    </message>
    <message>
        <source>Sign in with your Zentaloop account to start calling, messaging and topping up phones around the world.</source>
        <translation>Connectez-vous avec votre compte Zentaloop pour commencer à appeler, envoyer des messages et recharger des téléphones partout dans le monde.</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Passer</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Get started</source>
        <translation>Commencer</translation>
    </message>
    <message>
        <source>Introduction pages</source>
        <translation>Pages de l’introduction</translation>
    </message>
</context>
<context>
    <name>QHttp</name>
    <message>
        <source>Connection closed</source>
        <translation>Connexion fermée</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>The top-up could not be completed. Insufficient credit, invalid number, or operator unavailable.</source>
        <translation>La recharge n’a pas pu être effectuée. Crédit insuffisant, numéro invalide ou opérateur indisponible.</translation>
    </message>
    <message>
        <source>Network error. Please check your connection and try again.</source>
        <translation>Erreur réseau. Veuillez vérifier votre connexion et réessayer.</translation>
    </message>
    <message>
        <source>Unexpected server response. Please try again.</source>
        <translation>Réponse inattendue du serveur. Veuillez réessayer.</translation>
    </message>
    <message>
        <source>No reply came from the service, so this recharge may have gone through. Check History before sending it again.</source>
        <translation>Le service n’a pas répondu : cette recharge a peut-être été effectuée. Consultez l’historique avant de la renvoyer.</translation>
    </message>
    <message>
        <source>No reply came from the service, so this data plan may have been bought. Check History before buying it again.</source>
        <translation>Le service n’a pas répondu : ce forfait data a peut-être été acheté. Consultez l’historique avant de le racheter.</translation>
    </message>
    <message>
        <source>The service&apos;s reply did not confirm this recharge, so it may have gone through. Check History before sending it again.</source>
        <translation>La réponse du service ne confirme pas cette recharge : elle a peut-être été effectuée. Consultez l’historique avant de la renvoyer.</translation>
    </message>
    <message>
        <source>The service&apos;s reply did not confirm this data plan, so it may have been bought. Check History before buying it again.</source>
        <translation>La réponse du service ne confirme pas ce forfait data : il a peut-être été acheté. Consultez l’historique avant de le racheter.</translation>
    </message>
    <message>
        <source>An earlier top-up to this number may have gone through. Check History before you confirm.</source>
        <translation>Une recharge précédente vers ce numéro a peut-être été effectuée. Consultez l’historique avant de confirmer.</translation>
    </message>
    <message>
        <source>A top-up was still on its way when you signed out, so it may have gone through. Check History before buying it again.</source>
        <translation>Une recharge était encore en cours quand vous vous êtes déconnecté : elle a peut-être été effectuée. Consultez l’historique avant de la racheter.</translation>
    </message>
    <message>
        <source>An SMS was still on its way when you signed out, so it may have been sent. Check the SMS list before sending it again.</source>
        <translation>Un SMS était encore en cours d’envoi quand vous vous êtes déconnecté : il a peut-être été envoyé. Consultez la liste des SMS avant de le renvoyer.</translation>
    </message>
    <message>
        <source>The top-up you sent to %1 at %2 may have gone through: the service did not confirm it. Check History first. Send this one all the same?</source>
        <translation>La recharge envoyée vers %1 à %2 a peut-être été effectuée : le service ne l’a pas confirmée. Consultez d’abord l’historique. Envoyer celle-ci quand même ?</translation>
    </message>
    <message>
        <source>The data plan you bought for %1 at %2 may have gone through: the service did not confirm it. Check History first. Send this one all the same?</source>
        <translation>Le forfait data acheté pour %1 à %2 a peut-être été effectué : le service ne l’a pas confirmé. Consultez d’abord l’historique. Envoyer celui-ci quand même ?</translation>
    </message>
    <message>
        <source>The SMS you sent to %1 at %2 may have gone out: the service did not confirm it. Check the SMS list first. Send this one all the same?</source>
        <translation>Le SMS envoyé au %1 à %2 est peut-être parti : le service ne l’a pas confirmé. Consultez d’abord la liste des SMS. Envoyer celui-ci quand même ?</translation>
    </message>
</context>
<context>
    <name>RegisterPage</name>
    <message>
        <source>Create your account</source>
        <translation>Créez votre compte</translation>
    </message>
    <message>
        <source>Step %1 of 3</source>
        <translation>Étape %1 sur 3</translation>
    </message>
    <message>
        <source>Start with your email</source>
        <translation>Commencez par votre email</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>you@example.com</source>
        <translation>vous@exemple.fr</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>At least 8 characters</source>
        <translation>Au moins 8 caractères</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Creating account…</source>
        <translation>Création du compte…</translation>
    </message>
    <message>
        <source>Password must be at least 8 characters.</source>
        <translation>Le mot de passe doit comporter au moins 8 caractères.</translation>
    </message>
    <message>
        <source>Enter your phone number</source>
        <translation>Saisissez votre numéro de téléphone</translation>
    </message>
    <message>
        <source>We&apos;ll text you a 4-digit code to verify your account. Use the international format, including the country code.</source>
        <translation>Nous vous enverrons un code à 4 chiffres par SMS pour vérifier votre compte. Utilisez le format international, indicatif pays compris.</translation>
    </message>
    <message>
        <source>Phone number</source>
        <translation>Numéro de téléphone</translation>
    </message>
    <message>
        <source>+33 6 12 34 56 78</source>
        <translation>+33 6 12 34 56 78</translation>
    </message>
    <message>
        <source>Use international format starting with +, e.g. +225…</source>
        <translation>Utilisez le format international commençant par +, par exemple +225…</translation>
    </message>
    <message>
        <source>Send verification code</source>
        <translation>Envoyer le code de vérification</translation>
    </message>
    <message>
        <source>Sending code…</source>
        <translation>Envoi du code…</translation>
    </message>
    <message>
        <source>Enter the verification code</source>
        <translation>Saisissez le code de vérification</translation>
    </message>
    <message>
        <source>We sent a code by SMS. Enter it below to activate your account.</source>
        <translation>Nous avons envoyé un code par SMS. Saisissez-le ci-dessous pour activer votre compte.</translation>
    </message>
    <message>
        <source>1234</source>
        <translation>1234</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Code de vérification</translation>
    </message>
    <message>
        <source>Verify &amp; sign in</source>
        <translation>Vérifier et se connecter</translation>
    </message>
    <message>
        <source>Verifying…</source>
        <translation>Vérification…</translation>
    </message>
    <message>
        <source>Didn&apos;t get the code?</source>
        <translation>Vous n’avez pas reçu le code ?</translation>
    </message>
    <message>
        <source>Resend</source>
        <translation>Renvoyer</translation>
    </message>
    <message>
        <source>Already have an account?</source>
        <translation>Vous avez déjà un compte ?</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Se connecter</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Apparence</translation>
    </message>
    <message>
        <source>Auto follows the system color scheme. Pick Dark or Light to override.</source>
        <translation>Auto suit le thème de couleur du système. Choisissez Sombre ou Clair pour le remplacer.</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Sombre</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Clair</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Choose how the interface should be displayed. &quot;System default&quot; follows your OS locale.</source>
        <translation>Choisissez la langue d’affichage de l’interface. « Par défaut du système » suit la langue de votre OS.</translation>
    </message>
    <message>
        <source>Currently displayed in: %1</source>
        <translation>Actuellement affiché en : %1</translation>
    </message>
    <message>
        <source>Audio devices</source>
        <translation>Périphériques audio</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Speaker</source>
        <translation>Haut-parleur</translation>
    </message>
    <message>
        <source>Caller ID</source>
        <translation>Identifiant d’appelant</translation>
    </message>
    <message>
        <source>New caller ID</source>
        <translation>Nouvel identifiant d’appelant</translation>
    </message>
    <message>
        <source>Changing your caller ID requires confirming a code we send by SMS to the new number.</source>
        <translation>Changer votre identifiant d’appelant nécessite de confirmer un code que nous envoyons par SMS au nouveau numéro.</translation>
    </message>
    <message>
        <source>Current: %1</source>
        <translation>Actuel : %1</translation>
    </message>
    <message>
        <source>not set</source>
        <translation>non défini</translation>
    </message>
    <message>
        <source>+33 6 12 34 56 78</source>
        <translation>+33 6 12 34 56 78</translation>
    </message>
    <message>
        <source>Sending SMS…</source>
        <translation>Envoi du SMS…</translation>
    </message>
    <message>
        <source>Request change</source>
        <translation>Demander le changement</translation>
    </message>
    <message>
        <source>Code for %1</source>
        <translation>Code pour %1</translation>
    </message>
    <message>
        <source>4-digit code</source>
        <translation>Code à 4 chiffres</translation>
    </message>
    <message>
        <source>Confirmation code</source>
        <translation>Code de confirmation</translation>
    </message>
    <message>
        <source>Confirming…</source>
        <translation>Confirmation…</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Help &amp; support</source>
        <translation>Aide et support</translation>
    </message>
    <message>
        <source>Reach the Zentaloop team. Bundles your recent logs so we can debug faster.</source>
        <translation>Contactez l’équipe Zentaloop. Joint vos logs récents pour accélérer le diagnostic.</translation>
    </message>
    <message>
        <source>Contact support</source>
        <translation>Contacter le support</translation>
    </message>
    <message>
        <source>Your mail client should be opening with a draft to %1.</source>
        <translation>Votre client e-mail devrait s’ouvrir avec un brouillon adressé à %1.</translation>
    </message>
    <message>
        <source>If you need to attach the log bundle manually, it&apos;s at:</source>
        <translation>Si vous devez attacher l’archive de logs manuellement, elle se trouve ici :</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Zentaloop %1</source>
        <translation>Zentaloop %1</translation>
    </message>
    <message>
        <source>SIP softphone built on liblinphone 5.1, Qt 6.</source>
        <translation>Softphone SIP basé sur liblinphone 5.1, Qt 6.</translation>
    </message>
    <message>
        <source>Replay onboarding</source>
        <translation>Revoir l’introduction</translation>
    </message>
    <message>
        <source>Danger zone</source>
        <translation>Zone dangereuse</translation>
    </message>
    <message>
        <source>Permanently delete your Zentaloop account, including your call and SMS history. This cannot be undone.</source>
        <translation>Supprimez définitivement votre compte Zentaloop, y compris votre historique d’appels et de SMS. Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Deleting…</source>
        <translation>Suppression…</translation>
    </message>
    <message>
        <source>Delete my account</source>
        <translation>Supprimer mon compte</translation>
    </message>
    <message>
        <source>Delete account?</source>
        <translation>Supprimer le compte ?</translation>
    </message>
    <message>
        <source>This permanently deletes your Zentaloop account. Are you sure?</source>
        <translation>Cette action supprime définitivement votre compte Zentaloop. Êtes-vous sûr ?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>No mail program could be opened. Please write to %1 and attach the log bundle.</source>
        <translation>Aucun programme de messagerie n’a pu être ouvert. Écrivez à %1 et joignez l’archive de logs.</translation>
    </message>
    <message>
        <source>Log bundle</source>
        <translation>Archive de logs</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Copy the log bundle's path</source>
        <translation>Copier le chemin de l’archive de logs</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Par défaut du système</translation>
    </message>
</context>
<context>
    <name>ServerPopup</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Zentaloop</source>
        <translation>Zentaloop</translation>
    </message>
</context>
<context>
    <name>SideRail</name>
    <message>
        <source>Call</source>
        <translation>Appeler</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>SMS</source>
        <translation>SMS</translation>
    </message>
    <message>
        <source>Mobile Recharge</source>
        <translation>Recharge mobile</translation>
    </message>
    <message>
        <source>Contacts</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Se déconnecter</translation>
    </message>
</context>
<context>
    <name>SmsPage</name>
    <message>
        <source>Show more</source>
        <translation>Afficher plus</translation>
    </message>
    <message>
        <source>Show less</source>
        <translation>Afficher moins</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Rafraîchir</translation>
    </message>
    <message>
        <source>New message</source>
        <translation>Nouveau message</translation>
    </message>
    <message>
        <source>To</source>
        <translation>À</translation>
    </message>
    <message>
        <source>+33 6 12 34 56 78</source>
        <translation>+33 6 12 34 56 78</translation>
    </message>
    <message>
        <source>Matches contact: %1</source>
        <translation>Correspond au contact : %1</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Type a message…</source>
        <translation>Saisissez un message…</translation>
    </message>
    <message>
        <source>1 SMS</source>
        <translation>1 SMS</translation>
    </message>
    <message>
        <source>%1 SMS</source>
        <translation>%1 SMS</translation>
    </message>
    <message>
        <source>(Unicode)</source>
        <translation>(Unicode)</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Envoi en cours…</translation>
    </message>
    <message>
        <source>You're offline — Send is disabled until connectivity is back.</source>
        <translation>Vous êtes hors-ligne — l’envoi est désactivé tant que la connexion n’est pas rétablie.</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>To </source>
        <translation>À </translation>
    </message>
    <message>
        <source>From </source>
        <translation>De </translation>
    </message>
    <message>
        <source>No messages yet</source>
        <translation>Aucun message pour le moment</translation>
    </message>
    <message>
        <source>Send again?</source>
        <translation>Envoyer à nouveau ?</translation>
    </message>
</context>
<context>
    <name>TopBar</name>
    <message>
        <source>Balance %1, buy credit</source>
        <translation>Solde %1, acheter du crédit</translation>
    </message>
    <message>
        <source>Buy credit</source>
        <translation>Acheter du crédit</translation>
    </message>
    <message>
        <source>Click to top up — opens your browser</source>
        <translation>Cliquez pour recharger — ouvre votre navigateur</translation>
    </message>
    <message>
        <source>Buy credit — opens your browser</source>
        <translation>Acheter du crédit — ouvre votre navigateur</translation>
    </message>
    <message>
        <source>Registered with %1</source>
        <translation>Enregistré auprès de %1</translation>
    </message>
    <message>
        <source>Not registered</source>
        <translation>Non enregistré</translation>
    </message>
</context>
<context>
    <name>VCardPicker</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Parent folder</source>
        <translation>Dossier parent</translation>
    </message>
    <message>
        <source>Current folder: %1</source>
        <translation>Dossier actuel : %1</translation>
    </message>
    <message>
        <source>Folders and files</source>
        <translation>Dossiers et fichiers</translation>
    </message>
    <message>
        <source>folder %1</source>
        <translation>dossier %1</translation>
    </message>
    <message>
        <source>file %1</source>
        <translation>fichier %1</translation>
    </message>
    <message>
        <source>No matching files in this folder</source>
        <translation>Aucun fichier correspondant dans ce dossier</translation>
    </message>
    <message>
        <source>File type</source>
        <translation>Type de fichier</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>ztl::AuthVM</name>
    <message>
        <source>The service no longer accepts this account: it was most likely deleted. Sign in again to check.</source>
        <translation>Le service n’accepte plus ce compte : il a très probablement été supprimé. Reconnectez-vous pour le vérifier.</translation>
    </message>
    <message>
        <source>Registration failed: %1</source>
        <translation>Échec de l’enregistrement : %1</translation>
    </message>
    <message>
        <source>Signing in…</source>
        <translation>Connexion…</translation>
    </message>
    <message>
        <source>This account does not exist.</source>
        <translation>Ce compte n’existe pas.</translation>
    </message>
    <message>
        <source>Wrong password.</source>
        <translation>Mot de passe incorrect.</translation>
    </message>
    <message>
        <source>Phone number not yet validated.</source>
        <translation>Numéro de téléphone pas encore validé.</translation>
    </message>
    <message>
        <source>Network error: %1</source>
        <translation>Erreur réseau : %1</translation>
    </message>
    <message>
        <source>Sign-in failed (%1)</source>
        <translation>Échec de la connexion (%1)</translation>
    </message>
    <message>
        <source>Server response is missing SIP credentials.</source>
        <translation>Il manque les identifiants SIP dans la réponse du serveur.</translation>
    </message>
    <message>
        <source>Registering on %1…</source>
        <translation>Enregistrement sur %1…</translation>
    </message>
    <message>
        <source>Could not start SIP registration.</source>
        <translation>Impossible de démarrer l’enregistrement SIP.</translation>
    </message>
    <message>
        <source>Contacting %1…</source>
        <translation>Connexion à %1…</translation>
    </message>
    <message>
        <source>Registered as %1@%2</source>
        <translation>Enregistré en tant que %1@%2</translation>
    </message>
    <message>
        <source>Sign-in failed. Please check your email and password and try again.</source>
        <translation>Échec de la connexion. Vérifiez votre email et votre mot de passe, puis réessayez.</translation>
    </message>
    <message>
        <source>Sign-in failed: the service&apos;s answer could not be read. Please try again later.</source>
        <translation>Échec de la connexion : la réponse du service est illisible. Veuillez réessayer plus tard.</translation>
    </message>
    <message>
        <source>Sign-in failed: %1</source>
        <translation>Échec de la connexion : %1</translation>
    </message>
    <message>
        <source>Your saved sign-in could not be read on this computer (its key file is missing or damaged). Please sign in again.</source>
        <translation>Votre connexion enregistrée n’a pas pu être lue sur cet ordinateur (son fichier de clé est absent ou endommagé). Veuillez vous reconnecter.</translation>
    </message>
    <message>
        <source>Your saved sign-in is incomplete. Please sign in again.</source>
        <translation>Votre connexion enregistrée est incomplète. Veuillez vous reconnecter.</translation>
    </message>
    <message>
        <source>The service no longer accepts the password saved on this computer (it may have been changed). Please sign in again.</source>
        <translation>Le service n’accepte plus le mot de passe enregistré sur cet ordinateur (il a peut-être été modifié). Veuillez vous reconnecter.</translation>
    </message>
</context>
<context>
    <name>ztl::CallVM</name>
    <message>
        <source>Not connected to the call service.</source>
        <translation>Non connecté au service d’appel.</translation>
    </message>
    <message>
        <source>Only numbers and addresses of %1 can be called.</source>
        <translation>Seuls les numéros et adresses de %1 peuvent être appelés.</translation>
    </message>
    <message>
        <source>The call could not be started.</source>
        <translation>L’appel n’a pas pu être lancé.</translation>
    </message>
</context>
<context>
    <name>ztl::SignUpVM</name>
    <message>
        <source>The service did not say whether a code was sent to %1. If an SMS comes, enter its code; if not, send it again.</source>
        <translation>Le service n’a pas dit si un code a été envoyé au %1. Si un SMS arrive, saisissez son code ; sinon, renvoyez-le.</translation>
    </message>
    <message>
        <source>The service did not say whether the code was accepted. Sign in with your email and password to check; if that fails, enter the code again.</source>
        <translation>Le service n’a pas dit si le code a été accepté. Connectez-vous avec votre adresse e-mail et votre mot de passe pour le vérifier ; en cas d’échec, saisissez de nouveau le code.</translation>
    </message>
    <message>
        <source>The service did not say whether your account was created. Sign in with this email and password to check before signing up again.</source>
        <translation>Le service n’a pas dit si votre compte a été créé. Connectez-vous avec cette adresse e-mail et ce mot de passe pour le vérifier avant de vous inscrire à nouveau.</translation>
    </message>
    <message>
        <source>Network error: %1</source>
        <translation>Erreur réseau : %1</translation>
    </message>
    <message>
        <source>Creating your account…</source>
        <translation>Création de votre compte…</translation>
    </message>
    <message>
        <source>Sign-up failed. Please try again.</source>
        <translation>L’inscription a échoué. Veuillez réessayer.</translation>
    </message>
    <message>
        <source>An account with this email already exists.</source>
        <translation>Un compte existe déjà avec cette adresse e-mail.</translation>
    </message>
    <message>
        <source>Please enter a valid email address.</source>
        <translation>Veuillez saisir une adresse e-mail valide.</translation>
    </message>
    <message>
        <source>Password is too weak or invalid.</source>
        <translation>Mot de passe trop faible ou invalide.</translation>
    </message>
    <message>
        <source>Sign-up failed. Please check your details and try again.</source>
        <translation>L’inscription a échoué. Vérifiez vos informations et réessayez.</translation>
    </message>
    <message>
        <source>Sign-up session expired. Please start over.</source>
        <translation>La session d’inscription a expiré. Veuillez recommencer.</translation>
    </message>
    <message>
        <source>Sending verification code…</source>
        <translation>Envoi du code de vérification…</translation>
    </message>
    <message>
        <source>We couldn&apos;t send the verification SMS. Please check the number and try again.</source>
        <translation>Nous n’avons pas pu envoyer le SMS de vérification. Vérifiez le numéro et réessayez.</translation>
    </message>
    <message>
        <source>Verifying code…</source>
        <translation>Vérification du code…</translation>
    </message>
    <message>
        <source>Wrong code. Please double-check the SMS and try again.</source>
        <translation>Code incorrect. Vérifiez le SMS et réessayez.</translation>
    </message>
    <message>
        <source>Verification succeeded but the server didn&apos;t return credentials. Please sign in manually.</source>
        <translation>La vérification a réussi mais le serveur n’a pas renvoyé d’identifiants. Veuillez vous connecter manuellement.</translation>
    </message>
    <message>
        <source>Resending verification code…</source>
        <translation>Nouvel envoi du code de vérification…</translation>
    </message>
    <message>
        <source>Verification code sent.</source>
        <translation>Code de vérification envoyé.</translation>
    </message>
    <message>
        <source>We couldn&apos;t resend the verification SMS. Please try again.</source>
        <translation>Nous n’avons pas pu renvoyer le SMS de vérification. Veuillez réessayer.</translation>
    </message>
</context>
<context>
    <name>ztl::PasswordResetVM</name>
    <message>
        <source>The service did not say whether a code was sent %1. If it comes, enter it here; if not, cancel and ask for a new one.</source>
        <translation>Le service n’a pas dit si un code a été envoyé %1. S’il arrive, saisissez-le ici ; sinon, annulez et demandez-en un nouveau.</translation>
    </message>
    <message>
        <source>The service did not say whether the code was accepted. Try signing in with the code as your password.</source>
        <translation>Le service n’a pas dit si le code a été accepté. Essayez de vous connecter avec le code comme mot de passe.</translation>
    </message>
    <message>
        <source>Please enter your email address.</source>
        <translation>Veuillez saisir votre adresse e-mail.</translation>
    </message>
    <message>
        <source>We couldn&apos;t start a password reset for this account. Please check the email address and try again.</source>
        <translation>Impossible de lancer la réinitialisation du mot de passe pour ce compte. Vérifiez l’adresse e-mail et réessayez.</translation>
    </message>
    <message>
        <source>This account hasn&apos;t been verified yet. Finish the sign-up flow (enter the SMS code) before resetting your password.</source>
        <translation>Ce compte n’a pas encore été vérifié. Terminez l’inscription (saisissez le code reçu par SMS) avant de réinitialiser votre mot de passe.</translation>
    </message>
    <message>
        <source>We couldn&apos;t find a reset target for this address.</source>
        <translation>Aucun moyen de réinitialisation trouvé pour cette adresse.</translation>
    </message>
    <message>
        <source>This account has no email or phone on file to send a reset code to. Please contact support.</source>
        <translation>Ce compte n’a ni e-mail ni téléphone enregistré pour recevoir un code. Veuillez contacter l’assistance.</translation>
    </message>
    <message>
        <source>Reset session expired. Please start over.</source>
        <translation>La session de réinitialisation a expiré. Veuillez recommencer.</translation>
    </message>
    <message>
        <source>by email</source>
        <translation>par e-mail</translation>
    </message>
    <message>
        <source>by SMS</source>
        <translation>par SMS</translation>
    </message>
    <message>
        <source>We sent you a verification code %1.</source>
        <translation>Nous vous avons envoyé un code de vérification %1.</translation>
    </message>
    <message>
        <source>We couldn&apos;t send the verification code. Please try the other channel.</source>
        <translation>Nous n’avons pas pu envoyer le code de vérification. Essayez l’autre moyen.</translation>
    </message>
    <message>
        <source>We couldn&apos;t send the verification code. Please try again.</source>
        <translation>Nous n’avons pas pu envoyer le code de vérification. Veuillez réessayer.</translation>
    </message>
    <message>
        <source>Please enter the verification code.</source>
        <translation>Veuillez saisir le code de vérification.</translation>
    </message>
    <message>
        <source>Wrong code. Please try again.</source>
        <translation>Code incorrect. Veuillez réessayer.</translation>
    </message>
    <message>
        <source>Wrong code. Please double-check the email/SMS and try again.</source>
        <translation>Code incorrect. Vérifiez l’e-mail ou le SMS et réessayez.</translation>
    </message>
</context>
<context>
    <name>ztl::BuyCreditVM</name>
    <message>
        <source>Server returned no URL</source>
        <translation>Le serveur n’a renvoyé aucune URL</translation>
    </message>
    <message>
        <source>Server returned an invalid payment address</source>
        <translation>Le serveur a renvoyé une adresse de paiement invalide</translation>
    </message>
    <message>
        <source>The payment page could not be prepared. Please try again later.</source>
        <translation>La page de paiement n’a pas pu être préparée. Veuillez réessayer plus tard.</translation>
    </message>
</context>
<context>
    <name>ztl::ContactsModel</name>
    <message>
        <source>Couldn&apos;t open %1: %2</source>
        <translation>Impossible d’ouvrir %1 : %2</translation>
    </message>
    <message>
        <source>No contacts found in %1.</source>
        <translation>Aucun contact trouvé dans %1.</translation>
    </message>
    <message>
        <source>A contact with this number already exists.</source>
        <translation>Un contact avec ce numéro existe déjà.</translation>
    </message>
    <message>
        <source>Contact not found.</source>
        <translation>Contact introuvable.</translation>
    </message>
    <message>
        <source>A phone number is required.</source>
        <translation>Un numéro de téléphone est requis.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the contacts: %1</source>
        <translation>Impossible d’enregistrer les contacts : %1</translation>
    </message>
    <message>
        <source>Your saved contacts could not be read whole. Contacts recovered: %1. The damaged file was kept as %2.</source>
        <translation>Vos contacts enregistrés n’ont pas pu être lus en entier. Contacts récupérés : %1. Le fichier endommagé a été conservé sous %2.</translation>
    </message>
</context>
<context>
    <name>ztl::FailureText</name>
    <message>
        <source>The service is receiving too many requests. Please wait a moment and try again.</source>
        <translation>Le service reçoit trop de demandes. Patientez un instant puis réessayez.</translation>
    </message>
    <message>
        <source>The service is receiving too many requests. Please try again after %1.</source>
        <translation>Le service reçoit trop de demandes. Réessayez après %1.</translation>
    </message>
    <message>
        <source>The service is receiving too many requests. Please try again after %1 on %2.</source>
        <translation>Le service reçoit trop de demandes. Réessayez après %1 le %2.</translation>
    </message>
    <message>
        <source>The call failed (%1).</source>
        <translation>L’appel a échoué (%1).</translation>
    </message>
    <message>
        <source>The call failed: %1</source>
        <translation>L’appel a échoué : %1</translation>
    </message>
    <message>
        <source>The call was ended: no sound came from the other side for %1 s.</source>
        <translation>L’appel a été coupé : aucun son n’est venu de votre correspondant pendant %1 s.</translation>
    </message>
    <message>
        <source>The call was ended: the other side can no longer be reached.</source>
        <translation>L’appel a été coupé : votre correspondant n’est plus joignable.</translation>
    </message>
    <message>
        <source>the service refused the connection. Please try again in a moment.</source>
        <translation>le service a refusé la connexion. Veuillez réessayer dans un instant.</translation>
    </message>
    <message>
        <source>the connection was closed before the service answered. Please try again.</source>
        <translation>la connexion a été fermée avant la réponse du service. Veuillez réessayer.</translation>
    </message>
    <message>
        <source>the service&apos;s address could not be found. Check your internet connection.</source>
        <translation>l’adresse du service est introuvable. Vérifiez votre connexion Internet.</translation>
    </message>
    <message>
        <source>the service did not answer in time. Check your internet connection and try again.</source>
        <translation>le service n’a pas répondu à temps. Vérifiez votre connexion Internet et réessayez.</translation>
    </message>
    <message>
        <source>a secure connection to the service could not be set up. If this network asks you to sign in first (a hotel or public Wi-Fi), do that and try again.</source>
        <translation>impossible d’établir une connexion sécurisée avec le service. Si ce réseau vous demande d’abord de vous identifier (hôtel, Wi-Fi public), faites-le puis réessayez.</translation>
    </message>
    <message>
        <source>this computer has no network connection. Check your internet connection.</source>
        <translation>cet ordinateur n’a aucune connexion réseau. Vérifiez votre connexion Internet.</translation>
    </message>
    <message>
        <source>the network proxy could not be used. Check your proxy settings.</source>
        <translation>le proxy réseau n’a pas pu être utilisé. Vérifiez vos paramètres de proxy.</translation>
    </message>
    <message>
        <source>the service could not be reached. Check your internet connection and try again.</source>
        <translation>le service est injoignable. Vérifiez votre connexion Internet et réessayez.</translation>
    </message>
    <message>
        <source>Network error: %1</source>
        <translation>Erreur réseau : %1</translation>
    </message>
    <message>
        <source>the calling service could not be set up on this computer. Please restart the app.</source>
        <translation>le service d’appel n’a pas pu être préparé sur cet ordinateur. Veuillez redémarrer l’application.</translation>
    </message>
    <message>
        <source>the calling server could not be reached. Check your internet connection; the app keeps trying.</source>
        <translation>le serveur d’appel est injoignable. Vérifiez votre connexion Internet ; l’application continue d’essayer.</translation>
    </message>
    <message>
        <source>the calling server did not answer. Check your internet connection; the app keeps trying.</source>
        <translation>le serveur d’appel n’a pas répondu. Vérifiez votre connexion Internet ; l’application continue d’essayer.</translation>
    </message>
    <message>
        <source>the calling server&apos;s certificate has expired. Check this computer&apos;s date and time, or contact support.</source>
        <translation>le certificat du serveur d’appel a expiré. Vérifiez la date et l’heure de cet ordinateur, ou contactez le support.</translation>
    </message>
    <message>
        <source>the calling server&apos;s identity could not be verified. The network you are on may be intercepting secure connections; try another network or contact support.</source>
        <translation>l’identité du serveur d’appel n’a pas pu être vérifiée. Votre réseau intercepte peut-être les connexions sécurisées ; essayez un autre réseau ou contactez le support.</translation>
    </message>
    <message>
        <source>a secure connection to the calling server could not be set up. Try another network or contact support.</source>
        <translation>impossible d’établir une connexion sécurisée avec le serveur d’appel. Essayez un autre réseau ou contactez le support.</translation>
    </message>
    <message>
        <source>the calling server did not accept this account&apos;s password. Sign out and sign in again; if it goes on, contact support.</source>
        <translation>le serveur d’appel n’a pas accepté le mot de passe de ce compte. Déconnectez-vous puis reconnectez-vous ; si le problème persiste, contactez le support.</translation>
    </message>
    <message>
        <source>the calling server does not know this account. Sign out and sign in again; if it goes on, contact support.</source>
        <translation>le serveur d’appel ne connaît pas ce compte. Déconnectez-vous puis reconnectez-vous ; si le problème persiste, contactez le support.</translation>
    </message>
    <message>
        <source>the calling server is not available right now; the app keeps trying.</source>
        <translation>le serveur d’appel n’est pas disponible pour le moment ; l’application continue d’essayer.</translation>
    </message>
    <message>
        <source>your balance is too low for this call. Buy credit and try again.</source>
        <translation>votre solde est insuffisant pour cet appel. Achetez du crédit et réessayez.</translation>
    </message>
    <message>
        <source>the service refused this call. Check the number and your balance.</source>
        <translation>le service a refusé cet appel. Vérifiez le numéro et votre solde.</translation>
    </message>
    <message>
        <source>this number does not exist or is incomplete. Check the number.</source>
        <translation>ce numéro n’existe pas ou est incomplet. Vérifiez le numéro.</translation>
    </message>
    <message>
        <source>this number is no longer in service.</source>
        <translation>ce numéro n’est plus attribué.</translation>
    </message>
    <message>
        <source>the service did not accept this account. Sign out and sign in again.</source>
        <translation>le service n’a pas accepté ce compte. Déconnectez-vous puis reconnectez-vous.</translation>
    </message>
    <message>
        <source>the person you called cannot be reached right now. Try again later.</source>
        <translation>votre correspondant est injoignable pour le moment. Réessayez plus tard.</translation>
    </message>
    <message>
        <source>the line is busy. Try again later.</source>
        <translation>la ligne est occupée. Réessayez plus tard.</translation>
    </message>
    <message>
        <source>the call was cancelled.</source>
        <translation>l’appel a été annulé.</translation>
    </message>
    <message>
        <source>the other side cannot take a secure audio call.</source>
        <translation>votre correspondant ne peut pas recevoir d’appel audio sécurisé.</translation>
    </message>
    <message>
        <source>the call was declined.</source>
        <translation>l’appel a été refusé.</translation>
    </message>
    <message>
        <source>the service cannot put calls through right now. Try again in a moment.</source>
        <translation>le service ne peut pas acheminer d’appels pour le moment. Réessayez dans un instant.</translation>
    </message>
</context>
<context>
    <name>ztl::HistoryVM</name>
    <message>
        <source>Your history could not be loaded. Please try again later.</source>
        <translation>Votre historique n’a pas pu être chargé. Veuillez réessayer plus tard.</translation>
    </message>
</context>
<context>
    <name>ztl::LoyaltyVM</name>
    <message>
        <source>Referral submitted successfully.</source>
        <translation>Parrainage enregistré avec succès.</translation>
    </message>
    <message>
        <source>The service&apos;s reply did not say whether your referral was recorded. Check your points again later before sending it again.</source>
        <translation>La réponse du service ne dit pas si votre parrainage a été enregistré. Vérifiez à nouveau vos points plus tard avant de le renvoyer.</translation>
    </message>
    <message>
        <source>Referral submission failed. Check the email and try again.</source>
        <translation>L’enregistrement du parrainage a échoué. Vérifiez l’email et réessayez.</translation>
    </message>
    <message>
        <source>Your loyalty points could not be loaded. Please try again later.</source>
        <translation>Vos points de fidélité n’ont pas pu être chargés. Veuillez réessayer plus tard.</translation>
    </message>
</context>
<context>
    <name>ztl::SettingsVM</name>
    <message>
        <source>A confirmation code has been sent to %1 by SMS. Enter it below to confirm.</source>
        <translation>Un code de confirmation a été envoyé par SMS au %1. Saisissez-le ci-dessous pour confirmer.</translation>
    </message>
    <message>
        <source>This number is already used by another account.</source>
        <translation>Ce numéro est déjà utilisé par un autre compte.</translation>
    </message>
    <message>
        <source>Invalid phone number or the operator is unavailable.</source>
        <translation>Numéro invalide ou opérateur indisponible.</translation>
    </message>
    <message>
        <source>Caller ID confirmed. New calls will use this number.</source>
        <translation>Numéro d’appelant confirmé. Les nouveaux appels utiliseront ce numéro.</translation>
    </message>
    <message>
        <source>The service&apos;s reply did not say whether a confirmation code was sent to %1. If an SMS comes, enter its code below; if not, cancel and try again.</source>
        <translation>La réponse du service ne dit pas si un code de confirmation a été envoyé au %1. Si un SMS arrive, saisissez son code ci-dessous ; sinon, annulez et réessayez.</translation>
    </message>
    <message>
        <source>The service&apos;s reply did not say whether the code was accepted. The caller ID shown above is the one in force once this page is opened again.</source>
        <translation>La réponse du service ne dit pas si le code a été accepté. Le numéro affiché ci-dessus est celui en vigueur une fois cette page rouverte.</translation>
    </message>
    <message>
        <source>Invalid code — please double-check the SMS and retry.</source>
        <translation>Code invalide — vérifiez le SMS et réessayez.</translation>
    </message>
    <message>
        <source>Account deleted.</source>
        <translation>Compte supprimé.</translation>
    </message>
    <message>
        <source>Account deletion failed.</source>
        <translation>La suppression du compte a échoué.</translation>
    </message>
    <message>
        <source>The service&apos;s reply did not say whether your account was deleted. Sign out and sign in again to check: a deleted account can no longer sign in.</source>
        <translation>La réponse du service ne dit pas si votre compte a été supprimé. Déconnectez-vous puis reconnectez-vous pour le vérifier : un compte supprimé ne peut plus se connecter.</translation>
    </message>
    <message>
        <source>Account deletion failed: %1</source>
        <translation>La suppression du compte a échoué : %1</translation>
    </message>
</context>
<context>
    <name>ztl::SmsVM</name>
    <message>
        <source>The service did not say whether the message was deleted. Reload the list to see whether it is still there.</source>
        <translation>Le service n’a pas dit si le message a été supprimé. Actualisez la liste pour voir s’il y est toujours.</translation>
    </message>
    <message>
        <source>We couldn&apos;t send your SMS. Please check the recipient number and your Zentaloop balance, then try again.</source>
        <translation>Nous n’avons pas pu envoyer votre SMS. Vérifiez le numéro du destinataire et votre solde Zentaloop, puis réessayez.</translation>
    </message>
    <message>
        <source>No internet connection — your SMS will need to be sent once you&apos;re back online.</source>
        <translation>Pas de connexion Internet — votre SMS devra être envoyé une fois la connexion rétablie.</translation>
    </message>
    <message>
        <source>No reply came from the service, so your SMS may have been sent. Check the SMS list before sending it again.</source>
        <translation>Le service n’a pas répondu : votre SMS a peut-être été envoyé. Vérifiez la liste des SMS avant de le renvoyer.</translation>
    </message>
    <message>
        <source>The service&apos;s reply did not confirm your SMS, so it may have been sent. Check the SMS list before sending it again.</source>
        <translation>La réponse du service ne confirme pas votre SMS : il a peut-être été envoyé. Vérifiez la liste des SMS avant de le renvoyer.</translation>
    </message>
    <message>
        <source>Couldn&apos;t send the SMS. Please try again in a moment.</source>
        <translation>Impossible d’envoyer le SMS. Veuillez réessayer dans un instant.</translation>
    </message>
    <message>
        <source>Your messages could not be loaded. Please try again later.</source>
        <translation>Vos messages n’ont pas pu être chargés. Veuillez réessayer plus tard.</translation>
    </message>
    <message>
        <source>The message could not be deleted. Please try again.</source>
        <translation>Le message n’a pas pu être supprimé. Veuillez réessayer.</translation>
    </message>
</context>
<context>
    <name>ztl::SupportController</name>
    <message>
        <source>Zentaloop support — </source>
        <translation>Assistance Zentaloop — </translation>
    </message>
    <message>
        <source>The support bundle could not be written: %1</source>
        <translation>L’archive de logs n’a pas pu être écrite : %1</translation>
    </message>
</context>
</TS>
