#pragma once
// The region shield's answers and what they do to it. The shield says whether promotional pop-ups
// must stay off where the player is; it starts on and only a good answer turns it off.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kivo {

/// The IP-location service's answer (all texts).
struct JsonData {
    struct data {
        std::string country, province, city, ip, server_time;
    };
    std::string code;
    data data;
};

/// The regional switch service's answer (all texts); only `ifopen` is used.
struct SwitchJsonData {
    std::string insert_interval, check_rate, insert_show, insert_limit, group, ifopen, time_status,
        channel_count, ad_insert_weights, ad_excitation_weights, ad_full;
};

/// The shielded places, in order (a city's name; the province "广东省" as the last entry).
inline constexpr std::array<std::string_view, 28> kPinBiAddress = {
    "石家庄", "太原市", "沈阳市", "长春市", "哈尔滨市", "南京市", "杭州市", "合肥市", "福州市", "南昌市",
    "济南市", "郑州市", "长沙市", "武汉市", "海口市",   "成都市", "贵阳市", "昆明市", "西安市", "兰州市",
    "西宁市", "北京市", "天津市", "上海市", "重庆市",   "大连市", "青岛市", "广东省"};

/// A province whose answer leaves the shield as it is, whatever the city.
inline constexpr std::string_view kKeepProvince = "广东省";

/// Reads an IP-location answer; nothing (with the reason) when it is not such a document. Fields
/// missing stay empty; a field that is not a text makes the answer unusable.
std::optional<JsonData> ParseLocationAnswer(std::string_view text, std::string* error = nullptr);
std::optional<SwitchJsonData> ParseSwitchAnswer(std::string_view text, std::string* error = nullptr);

/// The shield after a location answer: the province "广东省" keeps `current`; a listed city turns it
/// on; anywhere else turns it off. `listed` is set when a listed city was the reason.
bool ShieldAfterLocation(bool current, const JsonData& answer, bool* listed = nullptr);
/// The shield after a switch answer: `ifopen` "1" off, "2" on, anything else keeps `current`.
bool ShieldAfterSwitch(bool current, const SwitchJsonData& answer);

} // namespace kivo
