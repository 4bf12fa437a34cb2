#include "base/system_reason.h"

#include <gtest/gtest.h>

#include <system_error>

namespace quilbrix {
namespace {

struct ReasonCase {
    std::errc code;
    const char* text;
};

class SystemReasons : public ::testing::TestWithParam<ReasonCase> { };

TEST_P(SystemReasons, FrenchText)
{
    EXPECT_EQ(systemReason(std::make_error_code(GetParam().code)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemReasons,
    ::testing::Values(ReasonCase { std::errc::permission_denied, "accès refusé" },
        ReasonCase { std::errc::no_space_on_device, "plus de place sur le disque" },
        ReasonCase { std::errc::read_only_file_system, "le support est en lecture seule" },
        ReasonCase { std::errc::no_such_file_or_directory, "dossier introuvable" },
        ReasonCase { std::errc::filename_too_long, "nom de fichier trop long" },
        ReasonCase { std::errc::invalid_argument, "nom de fichier refusé par le système de fichiers" },
        ReasonCase { std::errc::file_too_large, "fichier trop volumineux" },
        ReasonCase { std::errc::is_a_directory, "un dossier porte ce nom" }));

TEST(SystemReason, OtherCodesKeepTheSystemsText)
{
    const auto code = std::make_error_code(std::errc::connection_refused);
    EXPECT_EQ(systemReason(code), code.message());
    EXPECT_EQ(systemReason(std::error_code()), "le système n'a pas donné de raison");
}

} // namespace
} // namespace quilbrix
