#!/usr/bin/env python3
"""The French catalogue holds, word for word, the French texts the window is designed with, and
every French text of it follows French typography: a narrow no-break space (U+202F) before a
colon, semicolon, question or exclamation mark that ends a clause, and inside « »; the typographic
apostrophe (’), never the straight one.

The expected texts are written out below rather than read from the catalogue, so a changed
translation fails here. A narrow no-break space is written as \\u202f.

usage: check_french_texts.py SOURCE_DIR
"""
import pathlib
import re
import sys

from check_catalogues import catalogue

# context: [(source text, French text), ...]
EXPECTED = {
    'SideRail': [
        ('Call', 'Appeler'),
        ('History', 'Historique'),
        ('SMS', 'SMS'),
        ('Mobile Recharge', 'Recharge mobile'),
        ('Contacts', 'Contacts'),
        ('Settings', 'Paramètres'),
        ('Sign out', 'Se déconnecter'),
    ],
    'OfflineBanner': [
        ('No internet connection', 'Pas de connexion Internet'),
        ('Calls and SMS are unavailable until connectivity is back.',
         'Les appels et SMS sont indisponibles tant que la connexion n’est pas rétablie.'),
    ],
    'ztl::BuyCreditVM': [
        ('Server returned no URL', "Le serveur n’a renvoyé aucune URL"),
    ],
    'LoginPage': [
        ('Welcome back', 'Bon retour parmi nous'),
        ('Sign in to start calling', 'Connectez-vous pour commencer à appeler'),
        ('Email', 'Email'),
        ('Password', 'Mot de passe'),
        ('••••••••', '••••••••'),
        ('Signing in…', 'Connexion en cours…'),
        ('Sign in', 'Se connecter'),
        ('Forgot your password?', 'Mot de passe oublié\u202f?'),
        ('New here?', 'Nouveau ici\u202f?'),
        ('Create an account', 'Créer un compte'),
        ('Reset your password', 'Réinitialiser votre mot de passe'),
        ('Step %1 of 3', 'Étape %1 sur 3'),
        ("Enter your account email and we'll show you how to receive the verification code.",
         "Saisissez l’email de votre compte et nous vous indiquerons comment recevoir le code de vérification."),
        ('Cancel', 'Annuler'),
        ('Sending…', 'Envoi en cours…'),
        ('Continue', 'Continuer'),
        ('Where should we send the verification code?',
         'Où devons-nous envoyer le code de vérification\u202f?'),
        ('Email — %1', 'Email — %1'),
        ('SMS — %1', 'SMS — %1'),
        ('Enter the verification code we just sent you.',
         'Saisissez le code de vérification que nous venons de vous envoyer.'),
        ('Code', 'Code'),
        ('Verifying…', 'Vérification…'),
        ('Verify', 'Vérifier'),
    ],
    'RegisterPage': [
        ('Create your account', 'Créez votre compte'),
        ('Step %1 of 3', 'Étape %1 sur 3'),
        ('Start with your email', 'Commencez par votre email'),
        ('Email', 'Email'),
        ('Password', 'Mot de passe'),
        ('At least 8 characters', 'Au moins 8 caractères'),
        ('Continue', 'Continuer'),
        ('Creating account…', 'Création du compte…'),
        ('Password must be at least 8 characters.',
         'Le mot de passe doit comporter au moins 8 caractères.'),
        ('Enter your phone number', 'Saisissez votre numéro de téléphone'),
        ("We'll text you a 4-digit code to verify your account. Use the international format, including the country code.",
         'Nous vous enverrons un code à 4 chiffres par SMS pour vérifier votre compte. Utilisez le format international, indicatif pays compris.'),
        ('Phone number', 'Numéro de téléphone'),
        ('+33 6 12 34 56 78', '+33 6 12 34 56 78'),
        ('Use international format starting with +, e.g. +225…',
         'Utilisez le format international commençant par +, par exemple +225…'),
        ('Send verification code', 'Envoyer le code de vérification'),
        ('Sending code…', 'Envoi du code…'),
        ('Enter the verification code', 'Saisissez le code de vérification'),
        ('We sent a code by SMS. Enter it below to activate your account.',
         'Nous avons envoyé un code par SMS. Saisissez-le ci-dessous pour activer votre compte.'),
        ('1234', '1234'),
        ('Verify & sign in', 'Vérifier et se connecter'),
        ('Verifying…', 'Vérification…'),
        ("Didn't get the code?", "Vous n’avez pas reçu le code\u202f?"),
        ('Resend', 'Renvoyer'),
        ('Already have an account?', 'Vous avez déjà un compte\u202f?'),
        ('Sign in', 'Se connecter'),
    ],
    'OnboardingPage': [
        ('Welcome to Zentaloop', 'Bienvenue sur Zentaloop'),
        ('Crystal-clear international calls and messaging from your desktop — at the lowest rates worldwide.',
         "Des appels et messages internationaux d’une clarté limpide depuis votre ordinateur — aux tarifs les plus bas au monde."),
        ('Call anywhere', 'Appelez partout'),
        ('Dial any number in 200+ countries. No hidden fees, no contracts — just per-minute pricing you can see before you call.',
         "Composez n’importe quel numéro dans plus de 200 pays. Pas de frais cachés, pas d’engagement — juste un tarif à la minute que vous voyez avant d’appeler."),
        ('Send mobile recharge & data', 'Envoyez recharges & data'),
        ('Top up any prepaid phone abroad, or send mobile data when your loved ones need it most. Instant delivery to most operators.',
         'Rechargez n’importe quel téléphone prépayé à l’étranger, ou envoyez de la data mobile quand vos proches en ont besoin. Livraison instantanée chez la plupart des opérateurs.'),
        ('Ready to go', 'Prêt à démarrer'),
        ('Sign in with your Zentaloop account to start calling, messaging and topping up phones around the world.',
         'Connectez-vous avec votre compte Zentaloop pour commencer à appeler, envoyer des messages et recharger des téléphones partout dans le monde.'),
        ('Skip', 'Passer'),
        ('Back', 'Retour'),
        ('Next', 'Suivant'),
        ('Get started', 'Commencer'),
    ],
    'DialerPage': [
        ('Enter a number', 'Saisissez un numéro'),
        ('Long-press to clear', 'Appui long pour tout effacer'),
        ('Call 2 hours %1', 'Appel 2 heures %1'),
        ('Std %1', 'Std %1'),
        ('Call %1', 'Appeler %1'),
        ('SMS %1', 'SMS %1'),
        ('Call', 'Appeler'),
    ],
    'CallPage': [
        ('Call ended', 'Appel terminé'),
        ('Calling…', 'Appel en cours…'),
        ('Incoming call', 'Appel entrant'),
        ('Ringing…', 'Sonnerie…'),
        ('Connecting…', 'Connexion…'),
        ('In call', 'En communication'),
        ('Disconnected', 'Déconnecté'),
        ('Mute', 'Muet'),
        ('Unmute', 'Réactiver'),
        ('Hold', 'En attente'),
        ('Resume', 'Reprendre'),
        ('Keypad', 'Clavier'),
        ('Hide keypad', 'Masquer le clavier'),
        ('Stats', 'Stats'),
        ('Hide stats', 'Masquer les stats'),
        ('Volume %1%', 'Volume %1\u00a0%'),
        ('%1 %', '%1\u00a0%'),
        ('Quality', 'Qualité'),
        ('Codec', 'Codec'),
        ('Jitter', 'Gigue'),
        ('Round-trip', 'Aller-retour'),
        ('Packet loss', 'Perte de paquets'),
        ('Hang up', 'Raccrocher'),
        ('Decline', 'Refuser'),
        ('Accept', 'Accepter'),
    ],
    'SmsPage': [
        ('Messages', 'Messages'),
        ('Refresh', 'Rafraîchir'),
        ('New message', 'Nouveau message'),
        ('To', 'À'),
        ('+33 6 12 34 56 78', '+33 6 12 34 56 78'),
        ('Matches contact: %1', 'Correspond au contact\u202f: %1'),
        ('Message', 'Message'),
        ('Type a message…', 'Saisissez un message…'),
        ('1 SMS', '1 SMS'),
        ('%1 SMS', '%1 SMS'),
        ('(Unicode)', '(Unicode)'),
        ('Send', 'Envoyer'),
        ('Sending…', 'Envoi en cours…'),
        ("You're offline — Send is disabled until connectivity is back.",
         'Vous êtes hors-ligne — l’envoi est désactivé tant que la connexion n’est pas rétablie.'),
        ('History', 'Historique'),
        ('To ', 'À '),
        ('From ', 'De '),
        ('No messages yet', 'Aucun message pour le moment'),
    ],
    'BuyCreditPage': [
        ('Back', 'Retour'),
        ('Buy credit', 'Acheter du crédit'),
        ('Payment received', 'Paiement reçu'),
        ('Continue in your browser', 'Continuer dans votre navigateur'),
        ('Open this address in a browser', 'Ouvrez cette adresse dans un navigateur'),
        ('Preparing your secure payment link…',
         'Préparation de votre lien de paiement sécurisé…'),
        ('Your Zentaloop balance has been topped up. You can now place calls or send a top-up.',
         'Votre solde Zentaloop a été rechargé. Vous pouvez maintenant passer des appels ou envoyer une recharge.'),
        ('We opened a secure payment page in your default browser. Complete your top-up there — your balance will update here automatically the moment payment confirms.',
         'Nous avons ouvert une page de paiement sécurisée dans votre navigateur par défaut. Finalisez votre recharge — votre solde se mettra à jour ici automatiquement dès la confirmation du paiement.'),
        ('Current balance', 'Solde actuel'),
        ('Payment is handled securely by Zentaloop.',
         'Le paiement est traité de manière sécurisée par Zentaloop.'),
        ('Opening…', 'Ouverture…'),
        ('Top up again', 'Recharger à nouveau'),
        ('Reopen payment page', 'Rouvrir la page de paiement'),
        ('Open payment page', 'Ouvrir la page de paiement'),
        ('Done', 'Terminé'),
        ('Close', 'Fermer'),
        ('Trouble paying? Visit Zentaloop online',
         'Problème de paiement\u202f? Visitez Zentaloop en ligne'),
    ],
    'QObject': [
        ('Network error. Please check your connection and try again.',
         'Erreur réseau. Veuillez vérifier votre connexion et réessayer.'),
        ('Unexpected server response. Please try again.',
         'Réponse inattendue du serveur. Veuillez réessayer.'),
        ('The top-up could not be completed. Insufficient credit, invalid number, or operator unavailable.',
         "La recharge n’a pas pu être effectuée. Crédit insuffisant, numéro invalide ou opérateur indisponible."),
    ],
    'AirtimePage': [
        ('Mobile Recharge', 'Recharge mobile'),
        ('Mobile Data', 'Data mobile'),
        ('Send mobile data to any prepaid phone worldwide.',
         'Envoyez de la data mobile à n’importe quel téléphone prépayé dans le monde.'),
        ('Send a mobile recharge to any prepaid phone worldwide.',
         "Envoyez une recharge mobile vers n’importe quel téléphone prépayé dans le monde."),
        ('Recipient', 'Destinataire'),
        ('+225 07 12 34 56 78', '+225 07 12 34 56 78'),
        ('Look up', 'Rechercher'),
        ('Choose an amount', 'Choisissez un montant'),
        ('Charged from your Zentaloop balance (%1).', 'Débité de votre solde Zentaloop (%1).'),
        ('Choose a mobile data plan', 'Choisir un forfait data mobile'),
        ('Confirm the recharge', 'Confirmer la recharge'),
        ('Carrier', 'Opérateur'),
        ('Country', 'Pays'),
        ('Delivered', 'Livré'),
        ('Cancel', 'Annuler'),
        ('Sending…', 'Envoi en cours…'),
        ('Confirm & send', 'Confirmer et envoyer'),
        ('Recharge sent', 'Recharge envoyée'),
        ('%1 %2 delivered to %3', '%1 %2 livré à %3'),
        ('PIN code: %1', 'Code PIN\u202f: %1'),
        ('Send another', 'Envoyer une autre recharge'),
    ],
    'HistoryPage': [
        ('History', 'Historique'),
        ('Refresh', 'Rafraîchir'),
        ('Calls', 'Appels'),
        ('Mobile Recharge', 'Recharge mobile'),
        ('Today', "Aujourd’hui"),
        ('Yesterday', 'Hier'),
        ('Missed', 'Manqué'),
        ('Failed', 'Échec'),
        ('Delivered', 'Livré'),
        ('No calls yet', 'Aucun appel pour le moment'),
        ('No mobile recharges yet', "Aucune recharge mobile pour l’instant"),
    ],
    'ContactsPage': [
        ('Contacts', 'Contacts'),
        ('Refresh', 'Rafraîchir'),
        ('Import vCard…', 'Importer une vCard…'),
        ('Add contact', 'Ajouter un contact'),
        ('Search by name, phone or email', 'Rechercher par nom, téléphone ou email'),
        ('Connect your Mac contacts', 'Connecter vos contacts Mac'),
        ('Zentaloop can read your address book to speed up dialling. Your contacts stay on your machine.',
         "Zentaloop peut lire votre carnet d’adresses pour accélérer la composition. Vos contacts restent sur votre machine."),
        ('Requesting…', 'Demande en cours…'),
        ('Allow access', "Autoriser l’accès"),
        ('Contacts access was denied', "L’accès aux contacts a été refusé"),
        ('macOS only shows an app in System Settings → Privacy & Security → Contacts after that app has prompted you at least once. If you clicked "Don\'t Allow" before, run this command in Terminal to reset the prompt, then click "Allow access" again:',
         "macOS n’affiche une application dans Réglages Système → Confidentialité et sécurité → Contacts qu’après que cette application vous a sollicité au moins une fois. Si vous avez cliqué sur «\u202fNe pas autoriser\u202f» auparavant, lancez cette commande dans le Terminal pour réinitialiser la demande, puis cliquez à nouveau sur «\u202fAutoriser l’accès\u202f»\u202f:"),
        ('Copied!', 'Copié\u202f!'),
        ('Copy command', 'Copier la commande'),
        ('Try again', 'Réessayer'),
        ('Or import a vCard with the button above as a fallback.',
         'Ou importez une vCard avec le bouton ci-dessus comme solution de secours.'),
        ('Import a vCard file to add contacts',
         'Importez un fichier vCard pour ajouter des contacts'),
        ('No contacts yet', 'Aucun contact pour le moment'),
        ('Import contacts from vCard', 'Importer des contacts depuis une vCard'),
        ('vCard files (*.vcf *.vcard)', 'Fichiers vCard (*.vcf *.vcard)'),
        ('All files (*)', 'Tous les fichiers (*)'),
        ('Delete contact?', 'Supprimer le contact\u202f?'),
        ("Remove “%1” from your local contacts? This can't be undone.",
         'Supprimer «\u202f%1\u202f» de vos contacts locaux\u202f? Cette action est irréversible.'),
    ],
    'ContactFormDialog': [
        ('New contact', 'Nouveau contact'),
        ('Edit contact', 'Modifier le contact'),
        ('Name', 'Nom'),
        ('Full name', 'Nom complet'),
        ('Phone number(s)', 'Numéro(s) de téléphone'),
        ('+33 6 12 34 56 78', '+33 6 12 34 56 78'),
        ('Additional number', 'Numéro supplémentaire'),
        ('Remove phone number %1', 'Supprimer le numéro de téléphone %1'),
        ('+ Add another number', '+ Ajouter un autre numéro'),
        ('Email (optional)', 'E-mail (facultatif)'),
        ('Cancel', 'Annuler'),
        ('Add', 'Ajouter'),
        ('Save', 'Enregistrer'),
        ("Couldn't save this contact.", 'Impossible d’enregistrer ce contact.'),
    ],
    'ContactActionsPopup': [
        ('Call', 'Appeler'),
        ('SMS', 'SMS'),
        ('Recharge', 'Recharge'),
        ('Data', 'Internet'),
        ('Edit', 'Modifier'),
        ('Delete', 'Supprimer'),
    ],
    'SettingsPage': [
        ('Settings', 'Paramètres'),
        ('Appearance', 'Apparence'),
        ('Auto follows the system color scheme. Pick Dark or Light to override.',
         'Auto suit le thème de couleur du système. Choisissez Sombre ou Clair pour le remplacer.'),
        ('Auto', 'Auto'),
        ('Dark', 'Sombre'),
        ('Light', 'Clair'),
        ('Language', 'Langue'),
        ('Choose how the interface should be displayed. "System default" follows your OS locale.',
         "Choisissez la langue d’affichage de l’interface. «\u202fPar défaut du système\u202f» suit la langue de votre OS."),
        ('Currently displayed in: %1', 'Actuellement affiché en\u202f: %1'),
        ('Audio devices', 'Périphériques audio'),
        ('Microphone', 'Microphone'),
        ('Speaker', 'Haut-parleur'),
        ('Caller ID', "Identifiant d’appelant"),
        ('Changing your caller ID requires confirming a code we send by SMS to the new number.',
         "Changer votre identifiant d’appelant nécessite de confirmer un code que nous envoyons par SMS au nouveau numéro."),
        ('Current: %1', 'Actuel\u202f: %1'),
        ('not set', 'non défini'),
        ('+33 6 12 34 56 78', '+33 6 12 34 56 78'),
        ('Sending SMS…', 'Envoi du SMS…'),
        ('Request change', 'Demander le changement'),
        ('Code for %1', 'Code pour %1'),
        ('4-digit code', 'Code à 4 chiffres'),
        ('Confirming…', 'Confirmation…'),
        ('Confirm', 'Confirmer'),
        ('Cancel', 'Annuler'),
        ('Help & support', 'Aide et support'),
        ('Reach the Zentaloop team. Bundles your recent logs so we can debug faster.',
         'Contactez l’équipe Zentaloop. Joint vos logs récents pour accélérer le diagnostic.'),
        ('Contact support', 'Contacter le support'),
        ('Your mail client should be opening with a draft to %1.',
         'Votre client e-mail devrait s’ouvrir avec un brouillon adressé à %1.'),
        ("If you need to attach the log bundle manually, it's at:",
         'Si vous devez attacher l’archive de logs manuellement, elle se trouve ici\u202f:'),
        ('About', 'À propos'),
        ('Zentaloop %1', 'Zentaloop %1'),
        ('SIP softphone built on liblinphone 5.1, Qt 6.',
         'Softphone SIP basé sur liblinphone 5.1, Qt 6.'),
        ('Replay onboarding', "Revoir l’introduction"),
        ('Danger zone', 'Zone dangereuse'),
        ('Permanently delete your Zentaloop account, including your call and SMS history. This cannot be undone.',
         "Supprimez définitivement votre compte Zentaloop, y compris votre historique d’appels et de SMS. Cette action est irréversible."),
        ('Deleting…', 'Suppression…'),
        ('Delete my account', 'Supprimer mon compte'),
        ('Delete account?', 'Supprimer le compte\u202f?'),
        ('This permanently deletes your Zentaloop account. Are you sure?',
         'Cette action supprime définitivement votre compte Zentaloop. Êtes-vous sûr\u202f?'),
    ],
    'ztl::LoyaltyVM': [
        ('Referral submitted successfully.', 'Parrainage enregistré avec succès.'),
        ('Referral submission failed. Check the email and try again.',
         "L’enregistrement du parrainage a échoué. Vérifiez l’email et réessayez."),
    ],
    'LoyaltyPage': [
        ('‹ Back', '‹ Retour'),
        ('Loyalty & referral', 'Fidélité et parrainage'),
        ('Points', 'Points'),
        ('Expires on %1', 'Expire le %1'),
        ('No loyalty activity yet', 'Aucune activité de fidélité pour le moment'),
        ('Got a referral from a friend?', 'Vous avez été parrainé par un ami\u202f?'),
        ("Enter the email address of the person who invited you. They'll earn points when you start using the app.",
         "Saisissez l’adresse email de la personne qui vous a invité. Elle gagnera des points lorsque vous commencerez à utiliser l’application."),
        ('Submit', 'Envoyer'),
        ('Submitting…', 'Envoi en cours…'),
    ],
}


NARROW = '\u202f'
# A mark that ends a clause (followed by a blank or the end of the text) without the narrow
# no-break space before it, and guillemets without it inside.
UNSPACED = re.compile(r'(?<!\u202f)[:;?!](?=\s|$)|«(?!\u202f)|(?<!\u202f)»')


def typography_faults(french):
    """'context: "text"' of each French text whose punctuation lacks its narrow no-break space."""
    return [f'{context}: "{text}"' for context, texts in french.items()
            for text in texts.values() if UNSPACED.search(text)]


def straight_apostrophes(french):
    """'context: "text"' of each French text with a straight apostrophe."""
    return [f'{context}: "{text}"' for context, texts in french.items()
            for text in texts.values() if "'" in text]


def main(root):
    french = catalogue(pathlib.Path(root) / 'i18n' / 'zentaloop_fr.ts')
    failures = 0
    for context, texts in EXPECTED.items():
        for source, expected in texts:
            found = french.get(context, {}).get(source)
            if found is None:
                print(f'{context}: "{source}" is not in the catalogue')
            elif found != expected:
                print(f'{context}: "{source}"\n    expected {expected!r}\n    found    {found!r}')
            else:
                continue
            failures += 1
    print(f'{sum(len(t) for t in EXPECTED.values())} French texts checked, {failures} differ')
    for fault in typography_faults(french):
        print('no narrow no-break space:', fault)
        failures += 1
    for fault in straight_apostrophes(french):
        print('a straight apostrophe in place of ’:', fault)
        failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
