// The parser's handle: the vocabulary it holds, and the whole parse on it.
#include "vdl/vdl_parser.h"

#include "vdl/parse/vdl_parse.h"

Vdl_parser::Vdl_parser(std::shared_ptr<const Vdl_vocabulary> vocabulary)
    : vocabulary_(vocabulary ? std::move(vocabulary) : Vdl_vocabulary::make(nullptr)) {}

Vdl_parser::~Vdl_parser() = default;

int Vdl_parser::setVdlProps(U_map* vdlProps) {
  vocabulary_ = Vdl_vocabulary::make(vdlProps);
  return Ok;
}

U_val Vdl_parser::parse(const U_val& description, const U_val& inputParams) const {
  return Vdl_parse::parse(*vocabulary_, description, inputParams);
}
