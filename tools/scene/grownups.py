"""The grown-ups page: its objects in the play scene, its shipped text documents (assets/text/) and
the scripts that open it. build_scenes.py calls page(), documents() and the script makers with
itself as `b`, for the shared object helpers and the screen numbers.

The page is a canvas above the title and the house GUI and under the parental gate, which it calls
again for every link. Its scroll content is a column of children stacked from the top with no gaps,
so the content's height is the sum of theirs (what GrownUps.ResizeScroll makes it).
"""
import json
import os
import lang_keys  # noqa: E402  (tools/scene/lang_keys.py)

PAGE_ORDER = 40            # above the menu (0), the house GUI (10) and the rate prompt (30), under the gate (50)
INK = '#5b4636'
PAPER = '#fffaf1'
CONTENT_W = 1000.0         # the scroll column, canvas units
VIEW_TOP, VIEW_BOTTOM = 140.0, 48.0   # the scroll view's margins under the title and above the bottom
PICTURE = 170.0            # how-to-play pictures
LINK_BUTTON = 96.0
FIELD_SIZE = (560.0, 84.0)
SUBSCRIBE_SIZE = (250.0, 84.0)
LIST_IDS = ['', '', '']     # deployment settings fill these ("NewsletterListAndroid", ...)
# Placeholders: the real addresses are the deployment's content.
LINKS = {'m_WebsiteLink': 'https://kivo.example.com/',
         'm_FaceBookLink': 'https://facebook.example.com/kivohouse',
         'm_InstagramLink': 'https://instagram.example.com/kivohouse'}
DOCUMENT, DOCUMENT_FREE = 'text/grown_ups', 'text/grown_ups_free'
MESSAGES = ['NoInternet', 'BadEmail', 'Sending', 'Subscribed', 'Done']

ROOT = 'GrownUps'
PANEL = ROOT + '/UI/Panel'
CONTENT = PANEL + '/Scroll View/SlideContent'

# The column from the top: (child, height).
ROWS = [('Text1', 135), ('Text2', 135), ('HowToPlay1', 200), ('HowToPlay2', 200), ('HowToPlay3', 200),
        ('HowToPlay4', 200), ('Footer', 120), ('Instructions', 110), ('Instagram', 110), ('Facebook', 110),
        ('Subscribe', 250)]


def row_top(name):
    y = 0
    for n, h in ROWS:
        if n == name:
            return y
        y += h
    raise KeyError(name)


def content_height():
    return sum(h for _, h in ROWS)


def paragraph(b, size=26, align=0, color=INK, bold=False):
    return b.comp('Text', m_Text='', m_FontSize=size, m_Color=color, m_Alignment=align, m_FontStyle=1 if bold else 0,
                  m_HorizontalOverflow=0, m_VerticalOverflow=1, m_LineSpacing=1.1, m_RaycastTarget=False)


def column(b, name, children=(), components=()):
    h = dict(ROWS)[name]
    return b.ui(name, b.rect((0.5, 1), (0, -row_top(name)), (CONTENT_W, h), (0.5, 1)), list(components), list(children))


def localized(b, name, rect_, key, size, color=INK, align=4, active=True):
    return b.ui(name, rect_, [paragraph(b, size, align, color, True), b.comp('LocalizedText', m_TextKey=key)],
                active=active)


def howto(b, n):
    h = dict(ROWS)['HowToPlay%d' % n]
    return column(b, 'HowToPlay%d' % n, [
        b.ui('Picture', b.rect((0, 0.5), (PICTURE / 2 + 10, 0), (PICTURE, PICTURE)),
             [b.image('grownups/howto%d' % n, raycast=False)]),
        b.ui('Text', b.rect((0, 0.5), (PICTURE + 40 + (CONTENT_W - PICTURE - 50) / 2, 0),
                            (CONTENT_W - PICTURE - 50, h - 20)), [paragraph(b, 26, 3)]),
    ])


def link_row(b, name, button, sprite, key):
    return column(b, name, [
        b.ui(button, b.rect((0, 0.5), (LINK_BUTTON / 2 + 10, 0), (LINK_BUTTON, LINK_BUTTON)),
             [b.image(sprite), b.comp('Button'), b.scale_tween(0.1)]),
        localized(b, 'Label', b.rect((0, 0.5), (LINK_BUTTON + 40 + 400, 0), (800, 60)), key, 28, align=3),
    ])


def subscribe(b):
    fw, fh = FIELD_SIZE
    sw, sh = SUBSCRIBE_SIZE
    field_x = -(sw + 20) / 2
    button_x = field_x + fw / 2 + 20 + sw / 2  # right of the field
    field = b.ui('InputSubscribe', b.rect((0.5, 1), (field_x, -110), (fw, fh)), [
        b.image('grownups/field'),
        b.comp('InputField', m_TextComponent=CONTENT + '/Subscribe/InputSubscribe/Text#Text',
               m_Placeholder=CONTENT + '/Subscribe/InputSubscribe/Placeholder#Text', m_ContentType=6,
               m_CharacterLimit=254),
    ], [
        b.ui('Placeholder', b.rect((0, 0), (0, 0), (-40, 0), anchor_max=(1, 1)),
             [paragraph(b, 28, 3, '#a89484'), b.comp('LocalizedText', m_TextKey='GrownUpsEmailHint')]),
        b.ui('Text', b.rect((0, 0), (0, 0), (-40, 0), anchor_max=(1, 1)), [paragraph(b, 28, 3)]),
    ])
    messages = [localized(b, 'Text' + m, b.rect((0.5, 0.5), (-(fw + 20) / 2, -fh / 2 - 40), (fw + sw + 20, 50)),
                          'GrownUpsNewsletter' + m, 26, active=False) for m in MESSAGES]
    button = b.ui('ButtonSubscribe', b.rect((0.5, 1), (button_x, -110), (sw, sh)), [
        b.image('grownups/subscribe'), b.comp('Button'), b.scale_tween(0.1),
    ], [localized(b, 'Label', b.rect(size=(sw, sh)), 'GrownUpsSubscribe', 30, PAPER)] + messages)
    return column(b, 'Subscribe', [
        localized(b, 'Heading', b.rect((0.5, 1), (0, -30), (CONTENT_W, 50)), 'GrownUpsNewsletter', 32),
        field, button,
        localized(b, 'TextNotAvailable', b.rect((0.5, 1), (0, -130), (CONTENT_W, 80)), 'GrownUpsNewsletterNotAvailable',
                  28, active=False),
    ])


def page(b):
    content = b.ui('SlideContent', b.rect((0, 1), (0, 0), (0, content_height()), (0.5, 1), anchor_max=(1, 1)), [], [
        column(b, 'Text1', components=[paragraph(b)]),
        column(b, 'Text2', components=[paragraph(b)]),
    ] + [howto(b, n) for n in range(1, 5)] + [
        column(b, 'Footer', [
            b.ui('Footer', b.rect((0, 0.5), (LINK_BUTTON / 2 + 10, 0), (LINK_BUTTON, LINK_BUTTON)),
                 [b.image('grownups/website'), b.comp('Button'), b.scale_tween(0.1)]),
            b.ui('Text', b.rect((0, 0.5), (LINK_BUTTON + 40 + 400, 0), (800, 100)), [paragraph(b, 28, 3, bold=True)]),
        ]),
        column(b, 'Instructions', components=[paragraph(b, 24)]),
        link_row(b, 'Instagram', 'ButtonInstagram', 'grownups/instagram', 'GrownUpsInstagram'),
        link_row(b, 'Facebook', 'ButtonFacebook', 'grownups/facebook', 'GrownUpsFacebook'),
        subscribe(b),
    ])
    view = b.scroll_view(content, CONTENT, CONTENT_W, VIEW_TOP, VIEW_BOTTOM)
    panel = b.ui('Panel', b.stretch(), [
        b.comp('TweenAnchoredPosition', enabled=False, duration=0.45, method=2),
    ], [
        b.ui('Background', b.stretch(), [b.image('grownups/page')]),
        b.ui('Title', b.rect((0.5, 1), (0, -62), (900, 80)), [paragraph(b, 46, 4, INK, True)]),
        b.ui('Back', b.rect((0, 1), (96, -84), (96, 96)), [b.image('grownups/back'), b.comp('Button'), b.scale_tween(0.1)]),
        view,
    ], active=False)
    return b.obj(ROOT, [
        b.comp('GrownUps', m_Button='Menu/GUI/GrownUps', m_JsonData=DOCUMENT, m_JsonDataFree=DOCUMENT_FREE,
               m_IsFree=False, m_MailChimp=ROOT + '/Newsletter#MailchimpPlugin', **LINKS),
    ], [
        # draws nothing itself (the page is an overlay canvas); on only while the page shows
        b.obj('Camera', [b.comp('Camera', enabled=False, m_ClearFlags=1, m_CullingMask=0, m_Depth=5)],
              position=(0, 0, b.CAMERA_Z)),
        b.obj('Newsletter', [b.comp('MailchimpPlugin', m_OSType=0, m_ListIDs=LIST_IDS)]),
        b.obj('UI', [b.comp('Canvas', m_SortingOrder=PAGE_ORDER)], [panel]),
    ])


# ---------------------------------------------------------------- the shipped texts

TEXTS = {
    'en': dict(
        Title='For grown-ups',
        Content='Kivo House is a doll house to play in freely: there is no score, no time limit and nothing to lose. '
                'Children make up their own stories with the family, the rooms and everything in them.',
        Content2='The game has no chat and asks for no personal data from children. Everything meant for grown-ups, '
                 'like this page and the links below, sits behind a question only a reader can answer.',
        HowToPlay1='Drag a doll or a toy with your finger and let it go: it falls onto the floor or the shelf below it.',
        HowToPlay2='Put hats, glasses and clothes onto a doll by letting them go over the doll.',
        HowToPlay3='Swipe along the floor to walk through the rooms; ride the lift to visit another floor.',
        HowToPlay4='Feed the machines: fruit goes into the juice press, and a surprise comes out of the gift machine.',
        Footer='Visit our website',
        Instructions='Our newsletter tells you about new rooms and updates, a few times a year. '
                     'You can unsubscribe with one click in every e-mail.'),
    'de': dict(
        Title='Für Erwachsene',
        Content='Kivo House ist ein Puppenhaus zum freien Spielen: Es gibt keine Punkte, kein Zeitlimit und nichts zu '
                'verlieren. Kinder erfinden ihre eigenen Geschichten mit der Familie, den Zimmern und allem darin.',
        Content2='Das Spiel hat keinen Chat und fragt Kinder nach keinen persönlichen Daten. Alles für Erwachsene, wie '
                 'diese Seite und die Links unten, liegt hinter einer Frage, die nur Lesende beantworten können.',
        HowToPlay1='Zieh eine Puppe oder ein Spielzeug mit dem Finger und lass los: Es fällt auf den Boden oder das Regal darunter.',
        HowToPlay2='Hüte, Brillen und Kleider ziehst du einer Puppe an, indem du sie über der Puppe loslässt.',
        HowToPlay3='Wisch über den Boden, um durch die Zimmer zu gehen; mit dem Aufzug geht es in ein anderes Stockwerk.',
        HowToPlay4='Füttere die Maschinen: Obst kommt in die Saftpresse, und aus der Geschenkmaschine kommt eine Überraschung.',
        Footer='Besuche unsere Website',
        Instructions='Unser Newsletter erzählt ein paar Mal im Jahr von neuen Zimmern und Updates. '
                     'Du kannst ihn in jeder E-Mail mit einem Klick abbestellen.'),
    'fr': dict(
        Title='Pour les parents',
        Content="Kivo House est une maison de poupées où l'on joue librement : pas de score, pas de limite de temps, "
                "rien à perdre. Les enfants inventent leurs histoires avec la famille, les pièces et tout ce qu'elles contiennent.",
        Content2="Le jeu n'a pas de chat et ne demande aucune donnée personnelle aux enfants. Tout ce qui est destiné aux "
                 "adultes, comme cette page et les liens ci-dessous, se trouve derrière une question que seul un lecteur peut résoudre.",
        HowToPlay1="Fais glisser une poupée ou un jouet avec ton doigt et lâche-le : il tombe sur le sol ou l'étagère en dessous.",
        HowToPlay2='Mets des chapeaux, des lunettes et des habits à une poupée en les lâchant au-dessus d\'elle.',
        HowToPlay3="Glisse le long de l'étage pour parcourir les pièces ; prends l'ascenseur pour changer d'étage.",
        HowToPlay4='Nourris les machines : les fruits vont dans le presse-agrumes, et une surprise sort de la machine à cadeaux.',
        Footer='Visitez notre site',
        Instructions='Notre lettre d\'information parle des nouvelles pièces et mises à jour, quelques fois par an. '
                     'Chaque e-mail permet de se désabonner en un clic.'),
    'it': dict(
        Title='Per i genitori',
        Content='Kivo House è una casa delle bambole in cui giocare liberamente: niente punti, niente limiti di tempo, '
                'niente da perdere. I bambini inventano le loro storie con la famiglia, le stanze e tutto ciò che contengono.',
        Content2='Il gioco non ha chat e non chiede dati personali ai bambini. Tutto ciò che è per gli adulti, come questa '
                 'pagina e i link qui sotto, sta dietro una domanda a cui può rispondere solo chi sa leggere.',
        HowToPlay1='Trascina una bambola o un giocattolo con il dito e lascialo: cade sul pavimento o sulla mensola sotto.',
        HowToPlay2='Metti cappelli, occhiali e vestiti a una bambola lasciandoli sopra di lei.',
        HowToPlay3="Scorri lungo il piano per passare da una stanza all'altra; prendi l'ascensore per cambiare piano.",
        HowToPlay4='Dai da mangiare alle macchine: la frutta va nello spremiagrumi e dalla macchina dei regali esce una sorpresa.',
        Footer='Visita il nostro sito',
        Instructions='La nostra newsletter racconta nuove stanze e aggiornamenti, poche volte all\'anno. '
                     'Puoi annullare l\'iscrizione con un clic in ogni e-mail.'),
    'es': dict(
        Title='Para adultos',
        Content='Kivo House es una casa de muñecas para jugar libremente: no hay puntos, ni límite de tiempo, ni nada que '
                'perder. Los niños inventan sus historias con la familia, las habitaciones y todo lo que hay en ellas.',
        Content2='El juego no tiene chat y no pide datos personales a los niños. Todo lo pensado para adultos, como esta '
                 'página y los enlaces de abajo, está detrás de una pregunta que solo puede contestar quien sabe leer.',
        HowToPlay1='Arrastra una muñeca o un juguete con el dedo y suéltalo: cae al suelo o a la estantería de debajo.',
        HowToPlay2='Pon sombreros, gafas y ropa a una muñeca soltándolos encima de ella.',
        HowToPlay3='Desliza a lo largo de la planta para recorrer las habitaciones; sube al ascensor para ir a otra planta.',
        HowToPlay4='Alimenta las máquinas: la fruta va al exprimidor y de la máquina de regalos sale una sorpresa.',
        Footer='Visita nuestra web',
        Instructions='Nuestro boletín cuenta novedades y habitaciones nuevas, pocas veces al año. '
                     'Puedes darte de baja con un clic en cada correo.'),
    'pt': dict(
        Title='Para os pais',
        Content='Kivo House é uma casa de bonecas para brincar livremente: não há pontos, nem limite de tempo, nem nada a '
                'perder. As crianças inventam as suas histórias com a família, os quartos e tudo o que há neles.',
        Content2='O jogo não tem chat e não pede dados pessoais às crianças. Tudo o que é para adultos, como esta página e '
                 'os links abaixo, está atrás de uma pergunta que só quem sabe ler consegue responder.',
        HowToPlay1='Arraste uma boneca ou um brinquedo com o dedo e solte: cai no chão ou na prateleira de baixo.',
        HowToPlay2='Ponha chapéus, óculos e roupas numa boneca soltando-os por cima dela.',
        HowToPlay3='Deslize ao longo do andar para passar pelos quartos; use o elevador para ir a outro andar.',
        HowToPlay4='Alimente as máquinas: a fruta vai para o espremedor e da máquina de presentes sai uma surpresa.',
        Footer='Visite o nosso site',
        Instructions='A nossa newsletter fala de novos quartos e atualizações, poucas vezes por ano. '
                     'Pode cancelar a subscrição com um clique em cada e-mail.'),
    'ru': dict(
        Title='Для взрослых',
        Content='Kivo House — кукольный дом для свободной игры: здесь нет очков, ограничений по времени и ничего нельзя '
                'проиграть. Дети сами придумывают истории с семьёй, комнатами и всем, что в них есть.',
        Content2='В игре нет чата, и она не просит у детей личных данных. Всё для взрослых, как эта страница и ссылки ниже, '
                 'спрятано за вопросом, на который может ответить только тот, кто умеет читать.',
        HowToPlay1='Перетащи куклу или игрушку пальцем и отпусти: она упадёт на пол или на полку под ней.',
        HowToPlay2='Надень на куклу шляпу, очки или одежду — просто отпусти их над куклой.',
        HowToPlay3='Проведи пальцем вдоль этажа, чтобы пройти по комнатам; на лифте можно попасть на другой этаж.',
        HowToPlay4='Покорми машины: фрукты — в соковыжималку, а из машины подарков выпадет сюрприз.',
        Footer='Посетите наш сайт',
        Instructions='Наша рассылка несколько раз в год рассказывает о новых комнатах и обновлениях. '
                     'Отписаться можно одним щелчком в любом письме.'),
}
# The free edition says so in its footer line; the rest is the same.
FREE_FOOTER = {'en': 'Visit our website for the full house', 'de': 'Das ganze Haus gibt es auf unserer Website',
               'fr': 'La maison complète sur notre site', 'it': 'La casa completa sul nostro sito',
               'es': 'La casa completa en nuestra web', 'pt': 'A casa completa no nosso site',
               'ru': 'Полная версия дома — на нашем сайте'}
CACHE_VERSION = '1'


def document(free=False):
    stuff = []
    for code, t in TEXTS.items():
        entry = {'Language': code}
        entry.update(t)
        if free:
            entry['Footer'] = FREE_FOOTER[code]
        stuff.append(entry)
    return {'CacheVersion': CACHE_VERSION, 'GrownUpStuff': stuff}


# Interface words of the page, merged into assets/lang/<code>.json (other keys are kept).
LANG = {
    'en': {'GrownUpsSubscribe': 'Subscribe', 'GrownUpsEmailHint': 'Your e-mail address', 'GrownUpsNewsletter': 'Newsletter',
           'GrownUpsInstagram': 'Follow us on Instagram', 'GrownUpsFacebook': 'Like us on Facebook',
           'GrownUpsNewsletterNotAvailable': 'The newsletter is not available yet.',
           'GrownUpsNewsletterNoInternet': 'No internet connection. Please try again later.',
           'GrownUpsNewsletterBadEmail': 'Please check the e-mail address.',
           'GrownUpsNewsletterSending': 'Sending...',
           'GrownUpsNewsletterSubscribed': 'Saved. We will send it again the next time the game starts.',
           'GrownUpsNewsletterDone': 'Done! Please confirm in the e-mail we sent you.'},
    'de': {'GrownUpsSubscribe': 'Abonnieren', 'GrownUpsEmailHint': 'Deine E-Mail-Adresse', 'GrownUpsNewsletter': 'Newsletter',
           'GrownUpsInstagram': 'Folge uns auf Instagram', 'GrownUpsFacebook': 'Like uns auf Facebook',
           'GrownUpsNewsletterNotAvailable': 'Der Newsletter ist noch nicht verfügbar.',
           'GrownUpsNewsletterNoInternet': 'Keine Internetverbindung. Bitte versuche es später noch einmal.',
           'GrownUpsNewsletterBadEmail': 'Bitte prüfe die E-Mail-Adresse.',
           'GrownUpsNewsletterSending': 'Wird gesendet...',
           'GrownUpsNewsletterSubscribed': 'Gespeichert. Wir senden sie beim nächsten Spielstart noch einmal.',
           'GrownUpsNewsletterDone': 'Fertig! Bitte bestätige in der E-Mail, die wir dir geschickt haben.'},
    'fr': {'GrownUpsSubscribe': "S'abonner", 'GrownUpsEmailHint': 'Votre adresse e-mail', 'GrownUpsNewsletter': "Lettre d'information",
           'GrownUpsInstagram': 'Suivez-nous sur Instagram', 'GrownUpsFacebook': 'Aimez-nous sur Facebook',
           'GrownUpsNewsletterNotAvailable': "La lettre d'information n'est pas encore disponible.",
           'GrownUpsNewsletterNoInternet': 'Pas de connexion Internet. Réessayez plus tard.',
           'GrownUpsNewsletterBadEmail': "Vérifiez l'adresse e-mail.",
           'GrownUpsNewsletterSending': 'Envoi...',
           'GrownUpsNewsletterSubscribed': 'Enregistré. Nous la renverrons au prochain démarrage du jeu.',
           'GrownUpsNewsletterDone': "C'est fait ! Confirmez dans l'e-mail que nous vous avons envoyé."},
    'it': {'GrownUpsSubscribe': 'Iscriviti', 'GrownUpsEmailHint': 'Il tuo indirizzo e-mail', 'GrownUpsNewsletter': 'Newsletter',
           'GrownUpsInstagram': 'Seguici su Instagram', 'GrownUpsFacebook': 'Metti mi piace su Facebook',
           'GrownUpsNewsletterNotAvailable': 'La newsletter non è ancora disponibile.',
           'GrownUpsNewsletterNoInternet': 'Nessuna connessione a Internet. Riprova più tardi.',
           'GrownUpsNewsletterBadEmail': "Controlla l'indirizzo e-mail.",
           'GrownUpsNewsletterSending': 'Invio...',
           'GrownUpsNewsletterSubscribed': 'Salvato. Lo invieremo di nuovo al prossimo avvio del gioco.',
           'GrownUpsNewsletterDone': "Fatto! Conferma nell'e-mail che ti abbiamo inviato."},
    'es': {'GrownUpsSubscribe': 'Suscribirse', 'GrownUpsEmailHint': 'Tu correo electrónico', 'GrownUpsNewsletter': 'Boletín',
           'GrownUpsInstagram': 'Síguenos en Instagram', 'GrownUpsFacebook': 'Danos un me gusta en Facebook',
           'GrownUpsNewsletterNotAvailable': 'El boletín aún no está disponible.',
           'GrownUpsNewsletterNoInternet': 'Sin conexión a Internet. Inténtalo más tarde.',
           'GrownUpsNewsletterBadEmail': 'Revisa la dirección de correo.',
           'GrownUpsNewsletterSending': 'Enviando...',
           'GrownUpsNewsletterSubscribed': 'Guardado. Lo enviaremos de nuevo la próxima vez que se abra el juego.',
           'GrownUpsNewsletterDone': '¡Listo! Confírmalo en el correo que te hemos enviado.'},
    'pt': {'GrownUpsSubscribe': 'Subscrever', 'GrownUpsEmailHint': 'O seu e-mail', 'GrownUpsNewsletter': 'Newsletter',
           'GrownUpsInstagram': 'Siga-nos no Instagram', 'GrownUpsFacebook': 'Goste de nós no Facebook',
           'GrownUpsNewsletterNotAvailable': 'A newsletter ainda não está disponível.',
           'GrownUpsNewsletterNoInternet': 'Sem ligação à Internet. Tente mais tarde.',
           'GrownUpsNewsletterBadEmail': 'Verifique o endereço de e-mail.',
           'GrownUpsNewsletterSending': 'A enviar...',
           'GrownUpsNewsletterSubscribed': 'Guardado. Vamos enviá-lo de novo quando o jogo voltar a abrir.',
           'GrownUpsNewsletterDone': 'Feito! Confirme no e-mail que lhe enviámos.'},
    'ru': {'GrownUpsSubscribe': 'Подписаться', 'GrownUpsEmailHint': 'Ваш адрес e-mail', 'GrownUpsNewsletter': 'Рассылка',
           'GrownUpsInstagram': 'Мы в Instagram', 'GrownUpsFacebook': 'Мы в Facebook',
           'GrownUpsNewsletterNotAvailable': 'Рассылка пока недоступна.',
           'GrownUpsNewsletterNoInternet': 'Нет подключения к интернету. Попробуйте позже.',
           'GrownUpsNewsletterBadEmail': 'Проверьте адрес e-mail.',
           'GrownUpsNewsletterSending': 'Отправка...',
           'GrownUpsNewsletterSubscribed': 'Сохранено. Мы отправим адрес снова при следующем запуске игры.',
           'GrownUpsNewsletterDone': 'Готово! Подтвердите подписку в письме, которое мы вам отправили.'},
}


def write_texts(root):
    for rel, doc in ((DOCUMENT, document()), (DOCUMENT_FREE, document(True))):
        path = os.path.join(root, 'assets', rel + '.json')
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            json.dump(doc, f, ensure_ascii=False, indent=1)
            f.write('\n')
        print('wrote', 'assets/' + rel + '.json')
    lang_keys.add_language_keys(root, LANG)


# ---------------------------------------------------------------- scripts

# Every question of the gate is answered "11" in these scripts, so they need not read the question.
EASY_ANSWERS = ['11'] * 10


def through_gate(b):
    return [{'set': {'object': 'ParentalGate', 'field': 'components.KidLock.m_Answers', 'value': EASY_ANSWERS}},
            b.until('ParentalGate', 'components.KidLock.m_Opened', True, 2), {'wait': 0.5},
            {'tap': {'ui': 'ParentalGate/Panel/1'}}, {'frames': 2}, {'tap': {'ui': 'ParentalGate/Panel/1'}},
            b.until('ParentalGate', 'components.KidLock.m_Opened', False, 2)]


def open_page(b):
    steps = [{'wait': 0.5}, {'log': 'title: grown-ups'}, {'tap': {'ui': 'Menu/GUI/GrownUps'}}]
    steps += through_gate(b)
    return steps + [b.until(ROOT, 'components.GrownUps.m_Opened', True, 1),
                    b.expect(ROOT + '/Camera', 'components.Camera.enabled', True),
                    b.until(PANEL, 'position.x', 0, 2, tolerance=0.5), {'wait': 0.6}]


def scroll_to(b, name):
    """Sets the scroll content so the row `name` is at the top of the view."""
    return {'set': {'object': CONTENT, 'field': 'components.RectTransform.m_AnchoredPosition',
                    'value': [0, row_top(name)]}}


def scenario_page(b):
    """The grown-ups page through the gate: it slides in with its camera, shows its texts, offers no
    newsletter without a relay, and the back key slides it out again."""
    steps = open_page(b)
    steps += [b.expect(PANEL + '/Title', 'components.Text.m_Text', None, notEquals=''),
              b.expect(CONTENT + '/HowToPlay1/Text', 'components.Text.m_Text', None, notEquals=''),
              b.expect(CONTENT + '/Subscribe/TextNotAvailable', 'active', True),
              b.expect(CONTENT + '/Subscribe/ButtonSubscribe', 'active', False),
              {'log': 'grown-ups: the back key'}, {'key': 'Escape'},
              b.until(ROOT, 'components.GrownUps.m_Opened', False, 1),
              b.until(PANEL, 'active', False, 2),
              b.expect(ROOT + '/Camera', 'components.Camera.enabled', False),
              b.expect('Menu', 'active', True)]
    return steps


def scenario_subscribe(b):
    """Against a relay: the page opens through the gate and an address is subscribed. The test that
    runs it serves the relay and waits for the answer."""
    steps = open_page(b)
    steps += [b.expect(CONTENT + '/Subscribe/ButtonSubscribe', 'active', True), scroll_to(b, 'Instagram'),
              {'frames': 2},
              {'set': {'object': CONTENT + '/Subscribe/InputSubscribe', 'field': 'components.InputField.m_Text',
                       'value': 'no-at-sign'}},
              {'tap': {'ui': CONTENT + '/Subscribe/ButtonSubscribe'}},
              b.expect(CONTENT + '/Subscribe/ButtonSubscribe/TextBadEmail', 'active', True),
              {'set': {'object': CONTENT + '/Subscribe/InputSubscribe', 'field': 'components.InputField.m_Text',
                       'value': 'parent@example.com'}},
              {'tap': {'ui': CONTENT + '/Subscribe/ButtonSubscribe'}},
              b.expect(CONTENT + '/Subscribe/ButtonSubscribe/TextSending', 'active', True),
              b.expect(CONTENT + '/Subscribe/ButtonSubscribe/TextBadEmail', 'active', False)]
    return steps


def screenshot_steps(b, path):
    """From the level select: back to the title, then the open page."""
    steps = b.tap(b.menu_point('Back')) + [b.until('Menu/GUI/GrownUps', 'position.y', b.CANVAS_H / 2 - 100, 2, tolerance=0.5)]
    steps += open_page(b)
    return steps + [{'wait': 0.6}, {'screenshot': path}, {'key': 'Escape'}, b.until(PANEL, 'active', False, 2)]
