#include "WordPictures.h"

#include "WordArt.h"

#include <cstdio>
#include <map>

namespace {

// Emoji for the words that have a picture a young child knows. Words of things no emoji shows
// (a stork, a tank, a cradle, ...) are left out and get their written word instead.
const std::map<std::string, char32_t> kWordEmoji = {
    {"abecadlo", 0x1F524}, {"ananas", 0x1F34D}, {"apteczka", 0x26D1}, {"arbuzy", 0x1F349},
    {"atlas", 0x1F5FA}, {"autobus", 0x1F68C}, {"babcia", 0x1F475}, {"bagaze", 0x1F9F3},
    {"basen", 0x1F3CA}, {"beczka", 0x1F6E2}, {"biegacz", 0x1F3C3}, {"biszkopty", 0x1F36A},
    {"blazen", 0x1F921}, {"brazowy", 0x1F7EB}, {"bucik", 0x1F45E}, {"budzik", 0x23F0},
    {"burza", 0x26C8}, {"buzia", 0x1F60A}, {"cebula", 0x1F9C5}, {"cegla", 0x1F9F1},
    {"cena", 0x1F3F7}, {"cennik", 0x1F9FE}, {"centymetr", 0x1F4CF}, {"chlopiec", 0x1F466},
    {"ciastko", 0x1F370}, {"ciagnik", 0x1F69C}, {"ciezar", 0x1F3CB}, {"ciezarek", 0x2696},
    {"ciezarowka", 0x1F69A}, {"cios", 0x1F44A}, {"ciupaga", 0x1FA93}, {"cukierki", 0x1F36C},
    {"cyfry", 0x1F522}, {"cyrk", 0x1F3AA}, {"cytryna", 0x1F34B}, {"czajnik", 0x1FAD6},
    {"czapka", 0x1F9E2}, {"czarny", 0x2B1B}, {"czarodziej", 0x1F9D9}, {"czekolada", 0x1F36B},
    {"czepek", 0x1F452}, {"czeresnie", 0x1F352}, {"czerwony", 0x1F7E5}, {"czolno", 0x1F6F6},
    {"czupryna", 0x1F487}, {"czytanka", 0x1F4D6}, {"daszek", 0x1F3E0}, {"deska", 0x1FAB5},
    {"dres", 0x1F3BD}, {"drzewo", 0x1F333}, {"duszek", 0x1F47B}, {"dzbanek", 0x1F3FA},
    {"dziadek", 0x1F474}, {"dzida", 0x1F531}, {"dzieci", 0x1F46B}, {"dziecko", 0x1F476},
    {"dziennik", 0x1F4D3}, {"dzien", 0x1F31E}, {"dzik", 0x1F417}, {"dziob", 0x1F424},
    {"dziupla", 0x1F43F}, {"dziura", 0x1F573}, {"dzwonek", 0x1F514}, {"dzwig", 0x1F3D7},
    {"dzdzownica", 0x1FAB1}, {"dzem", 0x1F353}, {"dzin", 0x1F9DE}, {"dzinsy", 0x1F456},
    {"dzojstik", 0x1F579}, {"dzokej", 0x1F3C7}, {"dzoker", 0x1F0CF}, {"dzudo", 0x1F94B},
    {"dzudoka", 0x1F94B}, {"dzungla", 0x1F334}, {"filizanka", 0x2615}, {"galezie", 0x1F33F},
    {"gasnica", 0x1F9EF}, {"gazeta", 0x1F4F0}, {"globus", 0x1F310}, {"gniazdo", 0x1FABA},
    {"godzina", 0x1F550}, {"grosz", 0x1FA99}, {"gruszka", 0x1F350}, {"grzebien", 0x1FAAE},
    {"grzyb", 0x1F344}, {"guzik", 0x1F518}, {"gwiazda", 0x2B50}, {"haczyk", 0x1FA9D},
    {"jabluszko", 0x1F34E}, {"jaskolka", 0x1F426}, {"jezyna", 0x1FAD0}, {"jezyk", 0x1F445},
    {"kaczka", 0x1F986}, {"kaktus", 0x1F335}, {"kalosz", 0x1F462}, {"kalosze", 0x1F462},
    {"kaluza", 0x1F4A7}, {"kapelusz", 0x1F3A9}, {"kapusta", 0x1F96C}, {"kasa", 0x1F4B0},
    {"kaseta", 0x1F4FC}, {"kasza", 0x1F35A}, {"kieliszek", 0x1F377}, {"kierownica", 0x1F6DE},
    {"kiosk", 0x1F3EA}, {"klacz", 0x1F40E}, {"klawisz", 0x2328}, {"klisza", 0x1F39E},
    {"klucz", 0x1F511}, {"kluczyk", 0x1F5DD}, {"klos", 0x1F33E}, {"kociak", 0x1F431},
    {"kociol", 0x1F372}, {"kokos", 0x1F965}, {"komiks", 0x1F4A5}, {"kompas", 0x1F9ED},
    {"kostka", 0x1F3B2}, {"kosz", 0x1F9FA}, {"koszula", 0x1F454}, {"koszyk", 0x1F6D2},
    {"kotwica", 0x2693}, {"koza", 0x1F410}, {"koziol", 0x1F410}, {"ksiaze", 0x1F934},
    {"kukurydza", 0x1F33D}, {"las", 0x1F332}, {"latawiec", 0x1FA81}, {"lezak", 0x1FA91},
    {"liczby", 0x1F522}, {"licznik", 0x23F1}, {"liczydlo", 0x1F9EE}, {"lis", 0x1F98A},
    {"list", 0x2709}, {"listek", 0x1F343}, {"listonosz", 0x1F4EC}, {"lisy", 0x1F98A},
    {"lizak", 0x1F36D}, {"los", 0x1F39F}, {"lusterko", 0x1FA9E}, {"labedz", 0x1F9A2},
    {"lazienka", 0x1F6C1}, {"lodzie", 0x26F5}, {"losss", 0x1FACE}, {"lodz", 0x1F6A4},
    {"luska", 0x1F41F}, {"lyzwy", 0x26F8}, {"magnes", 0x1F9F2}, {"mamusia", 0x1F469},
    {"maska", 0x1F3AD}, {"maszt", 0x26F5}, {"maszyna", 0x2699}, {"mazak", 0x1F58D},
    {"miecz", 0x1F5E1}, {"misie", 0x1F9F8}, {"miska", 0x1F963}, {"mis", 0x1F9F8},
    {"most", 0x1F309}, {"motocykl", 0x1F3CD}, {"muszelka", 0x1F41A}, {"mysz", 0x1F42D},
    {"myszka", 0x1F401}, {"nasiona", 0x1F331}, {"naszyjnik", 0x1F4FF}, {"nic", 0x1F9F5},
    {"noc", 0x1F319}, {"nos", 0x1F443}, {"notes", 0x1F4D2}, {"nozyczki", 0x2702},
    {"oczy", 0x1F440}, {"ogloszenie", 0x1F4CB}, {"orzech", 0x1F95C}, {"osa", 0x1F41D},
    {"owca", 0x1F411}, {"owoce", 0x1F347}, {"paczka", 0x1F4E6}, {"pajac", 0x1F939},
    {"pajeczyna", 0x1F578}, {"palec", 0x261D}, {"paproc", 0x1F33F}, {"parasol", 0x2602},
    {"patyczek", 0x1F962}, {"paznokiec", 0x1F485}, {"paczek", 0x1F369}, {"pedzel", 0x1F58C},
    {"pieczarki", 0x1F344}, {"pieniadze", 0x1F4B5}, {"pies", 0x1F436}, {"pioropusz", 0x1FAB6},
    {"pisanka", 0x1F95A}, {"piskle", 0x1F423}, {"placek", 0x1F967}, {"plaster", 0x1FA79},
    {"plaza", 0x1F3D6}, {"plecak", 0x1F392}, {"pociag", 0x1F682}, {"poczta", 0x1F3E4},
    {"pocztowka", 0x1F5BC}, {"poduszka", 0x1F6CF}, {"pozar", 0x1F525}, {"prezent", 0x1F381},
    {"psy", 0x1F415}, {"ptaszek", 0x1F426}, {"puszka", 0x1F96B}, {"rodzice", 0x1F46A},
    {"roza", 0x1F339}, {"rozowy", 0x1FA77}, {"rysunek", 0x1F3A8}, {"rzeka", 0x1F3DE},
    {"rzesy", 0x1F441}, {"sad", 0x1F34F}, {"sakiewka", 0x1F45B}, {"samochod", 0x1F697},
    {"samolot", 0x2708}, {"sanki", 0x1F6F7}, {"sarenka", 0x1F98C}, {"sep", 0x1F985},
    {"siatka", 0x1F945}, {"siekiera", 0x1FA93}, {"sikawka", 0x1F692}, {"siodelko", 0x1F6B2},
    {"siodlo", 0x1F434}, {"skakanka", 0x1FAA2}, {"skarb", 0x1F48E}, {"skarpetki", 0x1F9E6},
    {"sloik", 0x1FAD9}, {"slomka", 0x1F964}, {"slonko", 0x2600}, {"slon", 0x1F418},
    {"smycz", 0x1F9AE}, {"sople", 0x1F9CA}, {"sowa", 0x1F989}, {"sol", 0x1F9C2},
    {"spodnica", 0x1F457}, {"sto", 0x1F4AF}, {"stokrotka", 0x1F33C}, {"stonka", 0x1F41E},
    {"stonoga", 0x1F41B}, {"strach", 0x1F631}, {"sum", 0x1F41F}, {"szabla", 0x2694},
    {"szachy", 0x265F}, {"szalik", 0x1F9E3}, {"szampan", 0x1F37E}, {"szampon", 0x1F9F4},
    {"szklanka", 0x1F95B}, {"szkola", 0x1F3EB}, {"sznur", 0x1FAA2}, {"sznurowki", 0x1F45F},
    {"szopa", 0x1F6D6}, {"szorty", 0x1FA73}, {"szpilka", 0x1F4CC}, {"szpital", 0x1F3E5},
    {"szuflada", 0x1F5C4}, {"szyba", 0x1FA9F}, {"szydelko", 0x1F9F6}, {"szynka", 0x1F356},
    {"slimak", 0x1F40C}, {"smiglo", 0x1F681}, {"snieg", 0x26C4}, {"spiwor", 0x26FA},
    {"sruba", 0x1F529}, {"swieca", 0x1F56F}, {"swinia", 0x1F437}, {"taksowka", 0x1F695},
    {"tasak", 0x1F52A}, {"teczka", 0x1F4BC}, {"tenis", 0x1F3BE}, {"tecza", 0x1F308},
    {"tusz", 0x1F58B}, {"tydzien", 0x1F4C5}, {"tygrys", 0x1F42F}, {"ulica", 0x1F6E3},
    {"usta", 0x1F444}, {"uszy", 0x1F442}, {"warzywa", 0x1F955}, {"wazon", 0x1F490},
    {"wasy", 0x1F978}, {"wezel", 0x1FAA2}, {"widelec", 0x1F374}, {"wieza", 0x1F5FC},
    {"wioslo", 0x1F6A3}, {"wisnia", 0x1F352}, {"wlos", 0x1F487}, {"wozy", 0x1F69B},
    {"wyspa", 0x1F3DD}, {"zabawki", 0x1FA80}, {"zajac", 0x1F407}, {"zakupy", 0x1F6CD},
    {"zamek", 0x1F3F0}, {"zaproszenie", 0x1F48C}, {"zab", 0x1F9B7}, {"zboze", 0x1F33E},
    {"zebraa", 0x1F993}, {"zegar", 0x1F570}, {"ziarno", 0x1F331}, {"ziemia", 0x1F30D},
    {"zjezdzalnia", 0x1F6DD}, {"zlew", 0x1F6B0}, {"zloto", 0x1F947}, {"zlotowka", 0x1FA99},
    {"znak", 0x1F6B8}, {"zupa", 0x1F372}, {"zrebie", 0x1F434}, {"zaba", 0x1F438},
    {"zagiel", 0x26F5}, {"zaglowka", 0x26F5}, {"zarowka", 0x1F4A1}, {"zadlo", 0x1F41D},
    {"zmija", 0x1F40D}, {"zoladz", 0x1F330}, {"zonkil", 0x1F33B}, {"zoltko", 0x1F373},
    {"zolty", 0x1F7E8}, {"zolw", 0x1F422}, {"zuk", 0x1FAB2}, {"zyletka", 0x1FA92},
    {"zyrafa", 0x1F992},
};

} // namespace

WordPicture PictureOfWord(const std::string& stem) {
    if (const WordArt::Row* row = WordArt::Current().Find(stem))
        return {row->card, row->partner};
    WordPicture picture;
    if (const auto emoji = kWordEmoji.find(stem); emoji != kWordEmoji.end()) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(emoji->second));
        picture.card = picture.partner = std::string("noto:") + hex;
    }
    return picture;
}
