#include "tests/support/NginxBrokerProtocol.h"

#include <boost/property_tree/json_parser.hpp>

#include <sstream>
#include <stdexcept>

namespace pt = boost::property_tree;

namespace TestSupport::NginxBrokerProtocol {

namespace {

// One line: write_json ends its compact form with a newline.
std::string Line(const pt::ptree& inTree)
{
    std::ostringstream line;
    pt::write_json(line, inTree, false);
    return line.str();
}

pt::ptree ParseMessage(const std::string& inLine)
{
    try {
        std::istringstream json(inLine);
        pt::ptree tree;
        pt::read_json(json, tree);
        return tree;
    } catch (const pt::ptree_error& error) {
        throw std::runtime_error("not a message of the nginx broker: " + std::string(error.what()));
    }
}

} // namespace

std::string Encode(const Request& inRequest)
{
    pt::ptree tree;
    tree.put("root", inRequest.root);
    tree.put("address", inRequest.options.address);
    tree.put("certificates", inRequest.options.certificates.string());
    tree.put("extraDirectives", inRequest.options.extraDirectives);
    pt::ptree headers;
    for (const std::string& header : inRequest.options.recordedHeaders) {
        headers.push_back({"", pt::ptree(header)});
    }
    tree.add_child("recordedHeaders", headers);
    return Line(tree);
}

std::string Encode(const Reply& inReply)
{
    pt::ptree tree;
    tree.put("http", inReply.ports.http);
    tree.put("https", inReply.ports.https);
    tree.put("otherHost", inReply.ports.otherHost);
    tree.put("untrusted", inReply.ports.untrusted);
    tree.put("folder", inReply.folder);
    tree.put("error", inReply.error);
    return Line(tree);
}

Request DecodeRequest(const std::string& inLine)
{
    const pt::ptree tree = ParseMessage(inLine);
    Request request;
    try {
        request.root = tree.get<std::string>("root");
        request.options.address = tree.get<std::string>("address");
        request.options.certificates = tree.get<std::string>("certificates");
        request.options.extraDirectives = tree.get<std::string>("extraDirectives");
        for (const auto& header : tree.get_child("recordedHeaders")) {
            request.options.recordedHeaders.push_back(header.second.data());
        }
    } catch (const pt::ptree_error& error) {
        throw std::runtime_error("incomplete request to the nginx broker: " + std::string(error.what()));
    }
    return request;
}

Reply DecodeReply(const std::string& inLine)
{
    const pt::ptree tree = ParseMessage(inLine);
    Reply reply;
    try {
        reply.ports.http = tree.get<std::uint16_t>("http");
        reply.ports.https = tree.get<std::uint16_t>("https");
        reply.ports.otherHost = tree.get<std::uint16_t>("otherHost");
        reply.ports.untrusted = tree.get<std::uint16_t>("untrusted");
        reply.folder = tree.get<std::string>("folder");
        reply.error = tree.get<std::string>("error");
    } catch (const pt::ptree_error& error) {
        throw std::runtime_error("incomplete reply of the nginx broker: " + std::string(error.what()));
    }
    return reply;
}

} // namespace TestSupport::NginxBrokerProtocol
